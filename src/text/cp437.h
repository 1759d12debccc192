// Code page 437 and Unicode: the glyph of every byte, and back; the German letters as they
// are spelt without umlauts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvaxi {

/// The character that stands for one a name cannot hold or show (■).
inline constexpr std::uint8_t kStandIn = 0xFE;

/// The standard glyph of a code page 437 byte (01h is ☺, B3h is │, 00h a blank).
char32_t Cp437ToUnicode(std::uint8_t byte);
/// The code page 437 byte whose glyph is `ch`, ASCII as itself; -1 when there is none.
int UnicodeToCp437(char32_t ch);
/// Appends `ch` to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t ch);
/// Code page 437 text as UTF-8 for the console; CR, LF and TAB stay control characters.
std::string Cp437TextToUtf8(std::string_view text);

/// How a German letter of code page 437 is written without umlauts: ä as "ae", Ä as "Ae",
/// ö, ü, Ö and Ü alike, ß as "ss"; empty for every other byte. The ASCII conversion of a
/// message and the console of a terminal that lacks the letters spell them so.
constexpr std::string_view GermanSpelling(std::uint8_t byte) {
  switch (byte) {
    case 0x84:
      return "ae";
    case 0x94:
      return "oe";
    case 0x81:
      return "ue";
    case 0x8E:
      return "Ae";
    case 0x99:
      return "Oe";
    case 0x9A:
      return "Ue";
    case 0xE1:
      return "ss";
    default:
      return {};
  }
}

}  // namespace korvaxi
