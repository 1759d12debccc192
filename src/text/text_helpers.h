// The small text helpers the whole program shares: upper case in code page 437, numbers read
// forgivingly and written padded, runs of one character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvaxi {

/// The upper-case form of every code page 437 byte: a..z and the umlauts ä, ö, ü.
extern const std::array<std::uint8_t, 256> UpcaseTable;

/// Reads a number forgivingly from the last 9 characters of `text`; 0 when nothing can be read.
std::int32_t ParseNumber(std::string_view text);

/// `text` with every byte replaced through `UpcaseTable`.
std::string UpperText(std::string_view text);

/// Decimal form of `value`, padded with leading blanks to at least `width` characters.
std::string NumberText(std::int64_t value, std::size_t width = 1);

/// `count` blanks.
std::string Spaces(std::size_t count);

/// `count` copies of `ch`.
std::string FillText(std::uint8_t ch, std::size_t count);

}  // namespace korvaxi
