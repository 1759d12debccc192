// The translation tables of the body conversion: code page 437 to ISO-8859-1 and back, and
// the ASCII forms of code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvaxi {

/// Code page 437 to ISO-8859-1, every byte.
extern const std::array<std::uint8_t, 256> Cp437ToIsoTable;
/// ISO-8859-1 to code page 437 for the bytes 80h..FFh, indexed from 80h.
extern const std::array<std::uint8_t, 128> IsoToCp437Table;
/// The first ASCII character that stands for a code page 437 byte.
extern const std::array<std::uint8_t, 256> AsciiFirstTable;
/// The second ASCII character, or a blank when there is none.
extern const std::array<std::uint8_t, 256> AsciiSecondTable;

/// A code page 437 byte that the ASCII conversion writes as a word.
struct NamedReplacement {
  std::uint8_t Byte;
  std::string_view Word;
};
/// The eight bytes written as words, in byte order.
extern const std::array<NamedReplacement, 8> kNamedReplacements;

}  // namespace korvaxi
