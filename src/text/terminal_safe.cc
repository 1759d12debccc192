/*
 * Decodes one UTF-8 character at a time and drops it from the front, so text is copied through or
 * escaped in its original order.
 */
#include "text/terminal_safe.h"

#include <cstdint>

#include "text/utf8_text.h"

namespace korvaxi {
namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
  constexpr char kHex[] = "0123456789abcdef";
  for (char raw : bytes) {
    auto byte = static_cast<std::uint8_t>(raw);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    Utf8Char ch = DecodeUtf8(text);
    std::size_t length = ch.length;
    if (length == 0) {
      // Only the failing byte is used up: FFh before A gives \xff, then A is decoded afresh.
      AppendEscaped(out, text.substr(0, 1));
      length = 1;
    } else if (IsControlCharacter(ch.code)) {
      AppendEscaped(out, text.substr(0, length));
    } else {
      out += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace korvaxi
