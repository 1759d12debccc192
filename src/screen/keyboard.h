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

/// The codes of the keys the dialogs look for, as `KeyPress::Code` has them.
inline constexpr std::uint16_t kKeyEnter = platform::kEnterCode;
inline constexpr std::uint16_t kKeyEsc = platform::kEscCode;
inline constexpr std::uint16_t kKeyUp = platform::DialogKeyCode(platform::SpecialKey::kUp);
inline constexpr std::uint16_t kKeyDown = platform::DialogKeyCode(platform::SpecialKey::kDown);
inline constexpr std::uint16_t kKeyPgUp = platform::DialogKeyCode(platform::SpecialKey::kPgUp);
inline constexpr std::uint16_t kKeyPgDn = platform::DialogKeyCode(platform::SpecialKey::kPgDn);
inline constexpr std::uint16_t kKeyHome = platform::DialogKeyCode(platform::SpecialKey::kHome);
inline constexpr std::uint16_t kKeyEnd = platform::DialogKeyCode(platform::SpecialKey::kEnd);
inline constexpr std::uint16_t kKeyLeft = platform::DialogKeyCode(platform::SpecialKey::kLeft);
inline constexpr std::uint16_t kKeyRight = platform::DialogKeyCode(platform::SpecialKey::kRight);
inline constexpr std::uint16_t kKeyIns = platform::DialogKeyCode(platform::SpecialKey::kIns);
inline constexpr std::uint16_t kKeyDel = platform::DialogKeyCode(platform::SpecialKey::kDel);
inline constexpr std::uint16_t kKeyTab = platform::kTabCode;
inline constexpr std::uint16_t kKeyBackspace = platform::kBackspaceCode;
inline constexpr std::uint16_t kKeyF1 = platform::DialogKeyCode(platform::SpecialKey::kF1);
inline constexpr std::uint16_t kKeyF2 = platform::DialogKeyCode(platform::SpecialKey::kF2);
inline constexpr std::uint16_t kKeyF10 = platform::DialogKeyCode(platform::SpecialKey::kF10);
inline constexpr std::uint16_t kKeyCtrlD = platform::CtrlLetterCode('D');
inline constexpr std::uint16_t kKeyCtrlL = platform::CtrlLetterCode('L');
inline constexpr std::uint16_t kKeyCtrlN = platform::CtrlLetterCode('N');
inline constexpr std::uint16_t kKeyCtrlP = platform::CtrlLetterCode('P');
inline constexpr std::uint16_t kKeyCtrlX = platform::CtrlLetterCode('X');

/// The code of Alt with the letter `letter` (A to Z); 0 for any other character.
std::uint16_t AltLetterCode(char letter);

/// The three forms of a BIOS key code.
KeyPress MakeKeyPress(std::uint16_t bios_code);
/// Shows the screen and waits for what the user does next: a key, a click, a paste; the
/// key Esc at the end of input.
platform::InputEvent GetEvent(Screen& screen);
/// Shows the screen and waits for one key; Esc at the end of input. A click is a key without
/// a code (it ends a wait for any key and is no other key); pasted text is passed over.
KeyPress GetKey(Screen& screen);
/// Hides the cursor and registers its restoration in the exit chain.
void HideCursor(Screen& screen, platform::ExitChain& exits);
/// Makes the break keys without effect and registers their restoration in the exit chain.
void InstallBreakHandlers(Screen& screen, platform::ExitChain& exits);

}  // namespace korvaxi
