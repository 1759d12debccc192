/*
 * Checks UTF-8 one character at a time and capitalises it without decoding code points.
 * Utf8CharLength judges the front of a text; ValidUtf8 walks along with it, copying good
 * characters and replacing bad bytes.
 */
#include "text/utf8_text.h"

#include <cstdint>

#include "text/ascii.h"

namespace korvaxi {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8CharLength(std::string_view text) {
  if (text.empty()) return 0;
  auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The smallest and largest second byte that each lead allows (RFC 3629's table).
  std::uint8_t low = 0x80, high = 0xBF;
  // C0 and C1 could begin only overlong forms, and leads from F5 only values above U+10FFFF, so
  // they fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 below A0 would be overlong, ED above 9F a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  auto second = static_cast<std::uint8_t>(text[1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!IsContinuation(static_cast<std::uint8_t>(text[i]))) return 0;
  return length;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t length = Utf8CharLength(bytes);
    if (length == 0) {
      text += kReplacement;
      // Skipping a single byte keeps what follows a cut character: E2 82 41 becomes two
      // replacements and "A".
      length = 1;
    } else {
      text += bytes.substr(0, length);
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string UpperNameUtf8(std::string_view text) {
  std::string upper(text);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    upper[i] = UpperAscii(upper[i]);
    // ä, ö and ü are C3 A4, C3 B6 and C3 BC; their capitals lie 20h lower.
    if (upper[i] == '\xC3' && i + 1 < upper.size()) {
      // C3 A4 becomes C3 84, while ß (C3 9F) stays.
      char& second = upper[i + 1];
      if (second == '\xA4' || second == '\xB6' || second == '\xBC') second -= 0x20;
      ++i;
    }
  }
  return upper;
}

}  // namespace korvaxi
