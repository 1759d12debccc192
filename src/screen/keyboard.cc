#include "screen/keyboard.h"

#include "platform/terminal/key_decoder.h"
#include "screen/screen.h"
#include "text/ascii.h"

namespace korvaxi {

KeyPress MakeKeyPress(std::uint16_t bios_code) {
  KeyPress key;
  key.Char = static_cast<std::uint8_t>(bios_code & 0xFF);
  key.UpperChar = static_cast<std::uint8_t>(UpperAscii(static_cast<char>(key.Char)));
  key.Code = bios_code;
  // Grey cursor keys carry E0h as their character: 48E0h becomes 4800h, kKeyUp. With scan code 0
  // it is a typed character and stays.
  if (key.Char == 0xE0 && (bios_code >> 8) != 0) key.Code = bios_code & 0xFF00;
  return key;
}

std::uint16_t AltLetterCode(char letter) {
  if (letter < 'A' || letter > 'Z') return 0;
  return platform::AltKeyCode(static_cast<std::uint8_t>(letter));
}

platform::InputEvent GetEvent(Screen& screen) {
  // A key typed ahead changes the screen again at once: its frame is drawn, not this one.
  screen.Update(screen.terminal.KeyWaiting() ? platform::UpdateReason::kKeyAhead
                                             : platform::UpdateReason::kKeyWait);
  std::optional<platform::InputEvent> event = screen.terminal.ReadEvent();
  return event ? std::move(*event) : platform::InputEvent::Key(kKeyEsc);
}

KeyPress GetKey(Screen& screen) {
  while (true) {
    platform::InputEvent event = GetEvent(screen);
    switch (event.kind) {
      case platform::InputEvent::Kind::kKey:
        return MakeKeyPress(event.key);
      case platform::InputEvent::Kind::kClick:
      case platform::InputEvent::Kind::kDoubleClick:
        return KeyPress{};
      case platform::InputEvent::Kind::kPaste:
        break;
    }
  }
}

void HideCursor(Screen& screen, platform::ExitChain& exits) {
  screen.terminal.HideCursor();
  // Captures the terminal, not the screen, which may be gone when the chain runs.
  exits.Register([&terminal = screen.terminal] { terminal.RestoreCursor(); });
}

void InstallBreakHandlers(Screen& screen, platform::ExitChain& exits) {
  screen.terminal.GuardBreakKeys();
  exits.Register([&terminal = screen.terminal] { terminal.RestoreBreakKeys(); });
}

}  // namespace korvaxi
