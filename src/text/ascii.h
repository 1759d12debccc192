// Letter case of the ASCII letters alone, and the characters that an 8.3 name may hold:
// for drive letters, keys, DOS names and MIME parameters, where the umlauts stay as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvaxi {

/// `ch` with a..z made capitals; every other byte stays.
constexpr char UpperAscii(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

/// `ch` with A..Z made small letters; every other byte stays.
constexpr char LowerAscii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

/// `text` with A..Z made small letters.
inline std::string LowerAsciiText(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) ch = LowerAscii(ch);
  return lower;
}

/// Whether an 8.3 name may hold `ch` as it stands: digits, capitals, the bytes from 80h and
/// the punctuation that DOS allows in names.
constexpr bool IsShortNameChar(std::uint8_t ch) {
  if (ch >= 128) return true;
  if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')) return true;
  return std::string_view("!#$%&'()-^_{}~@`").find(static_cast<char>(ch)) != std::string_view::npos;
}

}  // namespace korvaxi
