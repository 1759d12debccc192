/*
 * Follows a key from its 16-bit BIOS code to the KeyPress that dialogs compare, and checks that
 * terminal state is put back at the end. A VirtualTerminal plays both keyboard and display: its
 * `keys` queue feeds GetKey, and `shown` holds the picture last sent out. HideCursor and
 * InitScreen change the terminal and register their undo steps with an ExitChain, which runs them
 * last in, first out.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/key_decoder.h"
#include "screen/screen.h"
#include "support/virtual_terminal.h"

namespace korvaxi {
namespace {

TEST(KeyboardTest, MakeKeyPressForms) {
  struct Case {
    std::uint16_t bios;
    KeyPress expected;
  };
  // Expected values are the character, its upper-case form and Code. A low byte of E0h with a scan
  // code is cleared in Code, so 48E0h and 4800h both give 4800h and a dialog needs one comparison
  // for either key; with scan code 0, E0h is a real character and stays.
  const Case cases[] = {
      {0x48E0, {0xE0, 0xE0, 0x4800}},  // grey cursor-up
      {0x4800, {0x00, 0x00, 0x4800}},  // keypad cursor-up
      {0x2884, {0x84, 0x84, 0x2884}},  // ä: umlauts keep their case
      {0x1071, {0x71, 0x51, 0x1071}},  // q
      {0x1051, {0x51, 0x51, 0x1051}},  // Q
      {0x00E0, {0xE0, 0xE0, 0x00E0}},  // Alt+224 typed on the keypad: scan code 0
      {0x1C0D, {0x0D, 0x0D, 0x1C0D}}, {0x011B, {0x1B, 0x1B, 0x011B}},
      {0x1E00, {0x00, 0x00, 0x1E00}},                                  // Alt+A
      {0x1A7A, {0x7A, 0x5A, 0x1A7A}}, {0x1A7B, {0x7B, 0x7B, 0x1A7B}},  // { is not a letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bios);
    EXPECT_EQ(MakeKeyPress(c.bios), c.expected);
  }
}

// The dialogs' codes are the BIOS codes of a PC keyboard, as the decoder makes them.
TEST(KeyboardTest, DialogCodesAreThePcKeyboardsCodes) {
  struct Case {
    std::uint16_t code, bios;
  } cases[] = {
      {kKeyUp, 0x4800},    {kKeyDown, 0x5000},  {kKeyPgUp, 0x4900},  {kKeyPgDn, 0x5100},
      {kKeyHome, 0x4700},  {kKeyEnd, 0x4F00},   {kKeyLeft, 0x4B00},  {kKeyRight, 0x4D00},
      {kKeyIns, 0x5200},   {kKeyDel, 0x5300},   {kKeyF1, 0x3B00},    {kKeyF2, 0x3C00},
      {kKeyF10, 0x4400},   {kKeyCtrlD, 0x2004}, {kKeyCtrlL, 0x260C}, {kKeyCtrlX, 0x2D18},
      {kKeyEnter, 0x1C0D}, {kKeyEsc, 0x011B},   {kKeyTab, 0x0F09},   {kKeyBackspace, 0x0E08},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, c.bios) << std::hex << c.bios;
  EXPECT_EQ(MakeKeyPress(platform::SpecialKeyCode(platform::SpecialKey::kDel, 0)).Code, kKeyDel);
  EXPECT_EQ(platform::CtrlLetterCode('d'), platform::PlainKeyCode(0x04));
}

TEST(KeyboardTest, GetKeyShowsTheScreenFirstAndGivesEscAtTheEndOfInput) {
  platform::VirtualTerminal terminal;
  Screen screen(terminal);
  terminal.keys = {0x48E0};
  screen.video.At(3, 3).ch = 'Q';
  EXPECT_EQ(GetKey(screen).Code, 0x4800);
  EXPECT_EQ(terminal.shown.At(3, 3).ch, 'Q');
  // The single queued key is used up, so this call finds no input and gets Esc; it still counts as
  // a key wait.
  EXPECT_EQ(GetKey(screen).Code, kKeyEsc);
  EXPECT_EQ(terminal.key_waits, 2);
}

// Records the order in which the terminal's states are restored.
class RecordingTerminal : public platform::VirtualTerminal {
 public:
  void RestoreCursor() override {
    log += "cursor ";
    VirtualTerminal::RestoreCursor();
  }
  void RestoreBreakKeys() override {
    log += "breaks ";
    VirtualTerminal::RestoreBreakKeys();
  }
  std::string log;
};

TEST(KeyboardTest, ExitChainRestoresBreakKeysThenCursorOnce) {
  RecordingTerminal terminal;
  {
    platform::ExitChain exits;
    Screen screen(terminal);
    HideCursor(screen, exits);
    EXPECT_TRUE(terminal.cursor_hidden);
    InitScreen(screen, exits);
    EXPECT_TRUE(terminal.breaks_guarded);
    // Registered last, so it runs first; the cursor step, registered before the break keys, comes
    // last.
    exits.Register([&] { terminal.log += "run "; });
    exits.Run();
    EXPECT_EQ(terminal.log, "run breaks cursor ");
    exits.Run();
    EXPECT_EQ(terminal.log, "run breaks cursor ");
    EXPECT_FALSE(terminal.cursor_hidden);
    EXPECT_FALSE(terminal.breaks_guarded);
  }
}

TEST(KeyboardTest, ExitChainRunsWhenItGoesOutOfScope) {
  RecordingTerminal terminal;
  {
    platform::ExitChain exits;
    Screen screen(terminal);
    // `screen` is destroyed before `exits`, so the undo step runs when the Screen is already gone;
    // `terminal`, declared outside the block, still exists.
    HideCursor(screen, exits);
  }
  EXPECT_EQ(terminal.log, "cursor ");
}

}  // namespace
}  // namespace korvaxi
