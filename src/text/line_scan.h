// Scans of text for its line ends, many lines at a time: a block of 64 bytes is one step, its
// CR, LF and 1Ah bytes bit masks (SSE2 where there is one).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace korvaxi {

/// The length of the longest start of `text` made of whole lines that each end with CR LF
/// and hold no other CR and no 1Ah byte (which ends a text): 0 when the first line is no
/// such line or does not end in `text`.
std::size_t PlainLinesLength(std::string_view text);

/// The places in `text` where a stretch begins (its start, and after each LF but the last
/// byte's) whose byte is one of `wanted`, in order, into `starts` (emptied first). At most
/// eight bytes are wanted, few places are expected: the scan is fast where none is.
void FindStretchStarts(std::string_view text, std::string_view wanted,
                       std::vector<std::size_t>& starts);

/// The same scans 16 bytes at a time, as on a processor without AVX-512; what the two
/// above use where it has it.
namespace narrow {
std::size_t PlainLinesLength(std::string_view text);
void FindStretchStarts(std::string_view text, std::string_view wanted,
                       std::vector<std::size_t>& starts);
}  // namespace narrow

}  // namespace korvaxi
