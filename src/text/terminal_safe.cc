#include "text/terminal_safe.h"

#include <cstdint>

#include "text/utf8_text.h"

namespace korvaxi {
namespace {

// Whether the well-formed character `ch` is a control: C0, DEL, or C1 (U+0080 to U+009F,
// C2 80 to C2 9F in UTF-8).
bool IsControl(std::string_view ch) {
  auto lead = static_cast<std::uint8_t>(ch[0]);
  if (ch.size() == 1) return lead < 0x20 || lead == 0x7F;
  return lead == 0xC2 && static_cast<std::uint8_t>(ch[1]) <= 0x9F;
}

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
    std::size_t length = Utf8CharLength(text);
    if (length == 0) {
      AppendEscaped(out, text.substr(0, 1));
      length = 1;
    } else if (IsControl(text.substr(0, length))) {
      AppendEscaped(out, text.substr(0, length));
    } else {
      out += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace korvaxi
