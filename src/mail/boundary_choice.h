// The boundary of one message: the usual one, unless a line of the message's body begins with
// "--" and it; then a variant that no line begins with, so that no reader ends a part early.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace korvaxi {

class BoundaryChoice {
 public:
  /// Looks at the start of one body line as it is delivered (at least `kLineStartSize`
  /// bytes of it, or all of a shorter line).
  void See(std::string_view line_start);
  /// Whether some line begins with "--" and the usual boundary.
  bool Clashed() const { return clashed_; }
  /// The usual boundary when no line clashed, else the first free variant "<usual>_<n>".
  std::string Boundary() const;

  /// How much of a line's start `See` needs.
  static constexpr std::size_t kLineStartSize = 64;

 private:
  bool clashed_ = false;
  std::set<std::uint64_t> taken_;  ///< the variant numbers that some line begins with
};

}  // namespace korvaxi
