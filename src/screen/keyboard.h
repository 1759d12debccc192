// Keys as the dialogs see them, the cursor, and the break keys made harmless.
#pragma once

#include <cstdint>

#include "platform/terminal/exit_chain.h"
#include "platform/terminal/key_tables.h"
#include "platform/terminal/terminal.h"

namespace korvaxi {

struct Screen;

/// One keystroke in the three forms the dialogs use.
struct KeyPress {
  std::uint8_t Char = 0;
  std::uint8_t UpperChar = 0;
  std::uint16_t Code = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

/// The codes of the keys the dialogs look for.
inline constexpr std::uint16_t kKeyEnter = platform::kEnterCode;
inline constexpr std::uint16_t kKeyEsc = platform::kEscCode;
inline constexpr std::uint16_t kKeyUp = 0x4800;
inline constexpr std::uint16_t kKeyDown = 0x5000;
inline constexpr std::uint16_t kKeyPgUp = 0x4900;
inline constexpr std::uint16_t kKeyPgDn = 0x5100;
inline constexpr std::uint16_t kKeyHome = 0x4700;
inline constexpr std::uint16_t kKeyEnd = 0x4F00;
inline constexpr std::uint16_t kKeyLeft = 0x4B00;
inline constexpr std::uint16_t kKeyRight = 0x4D00;
inline constexpr std::uint16_t kKeyDel = 0x5300;
inline constexpr std::uint16_t kKeyTab = platform::kTabCode;
inline constexpr std::uint16_t kKeyBackspace = platform::kBackspaceCode;
inline constexpr std::uint16_t kKeyF1 = 0x3B00;
inline constexpr std::uint16_t kKeyF2 = 0x3C00;
inline constexpr std::uint16_t kKeyF10 = 0x4400;
inline constexpr std::uint16_t kKeyCtrlD = 0x2004;
inline constexpr std::uint16_t kKeyCtrlX = 0x2D18;
/// The scan codes of a mouse click and a double click; the character is the screen row.
inline constexpr std::uint8_t kMouseClickScan = platform::kMouseClickScan;
inline constexpr std::uint8_t kMouseDoubleClickScan = platform::kMouseDoubleClickScan;

/// The code of Alt with the letter `letter` (A to Z); 0 for any other character.
std::uint16_t AltLetterCode(char letter);

/// The three forms of a BIOS key code.
KeyPress MakeKeyPress(std::uint16_t bios_code);
/// Shows the screen and waits for one key; Esc at the end of input.
KeyPress GetKey(Screen& screen);
/// Hides the cursor and registers its restoration in the exit chain.
void HideCursor(Screen& screen, platform::ExitChain& exits);
/// Makes the break keys without effect and registers their restoration in the exit chain.
void InstallBreakHandlers(Screen& screen, platform::ExitChain& exits);

}  // namespace korvaxi
