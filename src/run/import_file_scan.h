// Reads a file of XP messages the way XP imports it: each message a header up to its empty
// line, then as many bytes as its LEN line counts, the next message right after. An earlier
// result in the import directory must end where a message ends: a message appended after a
// shorter one would be read by XP into the old body, and lose its own header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvaxi {

class ImportFileScan {
 public:
  /// Takes the next bytes of the file.
  void Feed(std::string_view bytes);
  /// Whether the bytes taken so far end where a message ends (or hold no message at all).
  /// Line ends between two messages are allowed; a header without a LEN line, a LEN that is
  /// no number, or a file that ends inside a header or a body is not.
  bool EndsOnBoundary() const { return !damaged_ && state_ == State::kBetween; }

 private:
  enum class State { kBetween, kHeader, kBody };

  void TakeHeaderByte(char byte);
  void EndHeaderLine();

  State state_ = State::kBetween;
  bool damaged_ = false;
  bool skip_lf_ = false;  ///< the next byte, if an LF, ends the header line before it
  std::string line_;      ///< the start of the current header line
  std::size_t line_size_ = 0;
  bool has_length_ = false;  ///< the current header holds a LEN line
  std::uint64_t length_ = 0;
  std::uint64_t body_left_ = 0;
};

}  // namespace korvaxi
