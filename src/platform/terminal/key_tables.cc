/*
 * Packs a typed byte or character into a BIOS code, mostly by looking up its scan code in one
 * shared table. The functions keep no state, and the code page 437 one falls back on the plain one
 * below 80h.
 */
#include "platform/terminal/key_tables.h"

#include "platform/terminal/key_decoder.h"
#include "text/ascii.h"

// The BIOS codes of typed bytes and characters, from the scan codes of key_tables.h.
namespace korvaxi::platform {

using key_codes::Code;
using key_codes::kAsciiScan;

std::uint16_t PlainKeyCode(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return 0x0300;  // Ctrl+2
    case 0x08:
    case 0x7F:
      return kBackspaceCode;
    case 0x09:
      return kTabCode;
    case 0x0A:  // some terminals and pipes send LF for Enter
    case 0x0D:
      return kEnterCode;
    case 0x1B:
      return kEscCode;
    case 0x1C:
      return 0x2B1C;
    case 0x1D:
      return 0x1B1D;
    case 0x1E:
      return 0x071E;
    case 0x1F:
      return 0x0C1F;
    default:
      break;
  }
  // The switch has taken 1Bh to 1Fh, so only letters are left: 04h becomes 'd', table index 44h,
  // scan code 20h, code 2004h.
  if (byte < 0x20) return Code(kAsciiScan['a' + byte - 1 - 0x20], byte);  // Ctrl+letter
  if (byte < 0x7F) return Code(kAsciiScan[byte - 0x20], byte);
  return 0;
}

std::uint16_t AltKeyCode(std::uint8_t ch) {
  ch = static_cast<std::uint8_t>(UpperAscii(static_cast<char>(ch)));
  if (ch >= 'A' && ch <= 'Z') return Code(kAsciiScan[ch - 0x20], 0);
  // The digit row's scan codes run on from 78h, so '3' gives 7A00h; '0' comes after '9' and needs
  // its own line.
  if (ch >= '1' && ch <= '9') return Code(static_cast<std::uint8_t>(0x78 + ch - '1'), 0);
  if (ch == '0') return 0x8100;
  if (ch == '-') return 0x8200;
  if (ch == '=') return 0x8300;
  return 0;
}

std::uint16_t Cp437KeyCode(std::uint8_t ch) {
  switch (ch) {
    case 0x84:  // ä
    case 0x8E:
      return Code(0x28, ch);
    case 0x94:  // ö
    case 0x99:
      return Code(0x27, ch);
    case 0x81:  // ü
    case 0x9A:
      return Code(0x1A, ch);
    case 0xE1:
      return Code(0x0C, ch);  // ß
    case 0xF8:
      return Code(0x29, ch);  // °
    // Caught here because the default would make 15h Ctrl+U (1615h).
    case 0x15:
      return Code(0x04, ch);  // §
    default:
      return ch < 0x80 ? PlainKeyCode(ch) : ch;
  }
}

}  // namespace korvaxi::platform
