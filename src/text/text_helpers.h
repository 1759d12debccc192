// The small text helpers the whole program shares: upper case in code page 437, numbers read
// forgivingly and written padded, runs of one character.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace korvaxi {

/// The upper-case form of every code page 437 byte: a..z and the umlauts ä, ö, ü.
extern const std::array<std::uint8_t, 256> UpcaseTable;

/// Reads a number forgivingly from the last 9 characters of `text`; 0 when nothing can be read.
std::int32_t ParseNumber(std::string_view text);

/// `text` with every byte replaced through `UpcaseTable`.
std::string UpperText(std::string_view text);

/// Where `a` and `b` first differ at or after `from`; the length of the shorter one when
/// neither differs there. Eight bytes at a time, since names in one directory often share
/// long starts: the sorts of a listing spend most of their time here.
inline std::size_t FirstDifference(std::string_view a, std::string_view b, std::size_t from = 0) {
  std::size_t common = std::min(a.size(), b.size());
  std::size_t k = from;
  for (; k + 8 <= common; k += 8) {
    std::uint64_t word_a, word_b;
    std::memcpy(&word_a, a.data() + k, 8);
    std::memcpy(&word_b, b.data() + k, 8);
    if (std::uint64_t diff = word_a ^ word_b; diff != 0) {
      if constexpr (std::endian::native == std::endian::little)
        return k + static_cast<std::size_t>(std::countr_zero(diff)) / 8;
      else
        return k + static_cast<std::size_t>(std::countl_zero(diff)) / 8;
    }
  }
  while (k < common && a[k] == b[k]) ++k;
  return k;
}

/// Decimal form of `value`, padded with leading blanks to at least `width` characters.
std::string NumberText(std::int64_t value, std::size_t width = 1);

/// `count` blanks.
std::string Spaces(std::size_t count);

/// `count` copies of `ch`.
std::string FillText(std::uint8_t ch, std::size_t count);

}  // namespace korvaxi
