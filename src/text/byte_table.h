// Bytes replaced through a table of all 256, as the character set conversions do, each by one
// byte or by a short text: 64 or 8 bytes at a time where the processor can (AVX-512 VBMI and
// VBMI2), else one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvaxi {

using ByteTable = std::array<std::uint8_t, 256>;

/// `count` bytes from `in`, each replaced through `table`, into `out` (which may be `in`).
void MapBytes(const char* in, std::size_t count, char* out, const ByteTable& table);

/// The text a byte stands for: up to seven bytes, none of them zero, zeros after them, and
/// the text's length last. Eight bytes in all, so that one fixed-size copy puts any of them
/// in place.
struct ByteText {
  std::array<char, 7> text{};
  std::uint8_t length = 0;
};
static_assert(sizeof(ByteText) == 8);
using TextTable = std::array<ByteText, 256>;

/// Writes the texts of the `count` bytes at `in` to `out`, which has room for eight bytes for
/// each and 64 more; the number of bytes written. The bytes 20h..7Fh stand for themselves in
/// `table`, so that a run of them is copied as it is.
std::size_t ExpandBytes(const char* in, std::size_t count, char* out, const TextTable& table);

/// The same, one byte (or eight plain bytes) at a time, as on a processor without AVX-512;
/// what the two above use where it has none.
namespace one_by_one {
void MapBytes(const char* in, std::size_t count, char* out, const ByteTable& table);
std::size_t ExpandBytes(const char* in, std::size_t count, char* out, const TextTable& table);
}  // namespace one_by_one

}  // namespace korvaxi
