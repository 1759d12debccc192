#include "text/utf8_text.h"

#include <algorithm>
#include <cstdint>

#include "text/ascii.h"

namespace korvaxi {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8LengthOfLead(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Utf8Char DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = Utf8LengthOfLead(lead);
  if (length <= 1) return {length, lead};
  if (text.size() < length) return {};
  // The smallest and largest second byte that each lead allows (RFC 3629's table): this
  // rules out overlong forms, surrogates and code points past U+10FFFF.
  std::uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  std::uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  auto second = static_cast<std::uint8_t>(text[1]);
  if (second < low || second > high) return {};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto byte = static_cast<std::uint8_t>(text[i]);
    if (!IsContinuation(byte)) return {};
    code = code << 6 | (byte & 0x3F);
  }
  return {length, code};
}

void Utf8Check::Add(std::string_view bytes) {
  if (!valid_) return;
  if (!cut_.empty()) {
    std::size_t length = Utf8LengthOfLead(static_cast<std::uint8_t>(cut_[0]));
    std::size_t take = std::min(length - cut_.size(), bytes.size());
    cut_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (cut_.size() < length) return;
    valid_ = DecodeUtf8(cut_).length == length;
    beyond_ascii_ = true;
    cut_.clear();
  }
  while (valid_ && !bytes.empty()) {
    auto lead = static_cast<std::uint8_t>(bytes[0]);
    if (lead < 0x80) {
      bytes.remove_prefix(1);
      continue;
    }
    std::size_t length = DecodeUtf8(bytes).length;
    std::size_t wanted = Utf8LengthOfLead(lead);
    if (length == 0 && wanted > bytes.size()) {
      // Cut by the end of the piece: judged once the next piece completes it.
      cut_ = bytes;
      return;
    }
    valid_ = length != 0;
    beyond_ascii_ = true;
    bytes.remove_prefix(length);
  }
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
