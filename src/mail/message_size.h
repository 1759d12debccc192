// What the delivered message will weigh, known once XP's message is read: the header, the
// text and the closing line are fixed, the part files are added as they are attached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "mail/mail_parts.h"

namespace korvaxi {

/// What the header's LEN line holds before its number.
inline constexpr std::string_view kLenLineStart = "LEN: ";

/// The delivered message's size, less its part files.
struct MessageSize {
  bool Known = false;        ///< false when the work files could not be measured
  std::uint64_t Fixed = 0;   ///< the header without its LEN lines, the text, the closing line
  std::int64_t LenBase = 0;  ///< what LEN counts beside the part files
  std::size_t LenLines = 0;  ///< header lines that become the LEN line

  /// The size in bytes of the message that holds `part_bytes` of part files.
  std::uint64_t With(std::uint64_t part_bytes) const;
};

/// The bytes of the part files of `files`, as they were written.
std::uint64_t PartBytes(const std::vector<AttachedFile>& files);

}  // namespace korvaxi
