#include "mail/message_size.h"

namespace korvaxi {
namespace {

// The decimal digits of `value`, with its minus sign.
std::size_t DigitCount(std::int64_t value) {
  std::size_t count = value < 0 ? 2 : 1;
  std::uint64_t rest = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
  while (rest >= 10) {
    rest /= 10;
    ++count;
  }
  return count;
}

}  // namespace

std::uint64_t MessageSize::With(std::uint64_t part_bytes) const {
  const std::int64_t len = LenBase + static_cast<std::int64_t>(part_bytes);
  // "LEN: <n>" and its CR LF, once for each LEN line of the header.
  const std::uint64_t len_line = kLenLineStart.size() + DigitCount(len) + 2;
  return Fixed + part_bytes + LenLines * len_line;
}

std::uint64_t PartBytes(const std::vector<AttachedFile>& files) {
  std::uint64_t bytes = 0;
  for (const AttachedFile& file : files) bytes += file.PartSize;
  return bytes;
}

}  // namespace korvaxi
