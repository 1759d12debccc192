// The screen, keyboard and console side of the host layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/terminal/video_memory.h"

namespace korvaxi::platform {

/// Why the screen is handed over. `kKeyWait`, `kPause` and `kExit` are shown at once; the
/// others may be merged with the next ones when they come faster than the terminal shows
/// them, but the last state is always shown soon after. `kKeyAhead` is a key wait while a
/// key typed ahead waits already: its frame is drawn, not this one.
enum class UpdateReason { kKeyWait, kPause, kBoxChange, kProgress, kExit, kWrite, kKeyAhead };

/// Scan codes that no keyboard gives, for mouse clicks while mouse reports are asked for:
/// the character byte is the screen row clicked. The wheel arrives as Up and Down keys.
inline constexpr std::uint8_t kMouseClickScan = 0xF0;
inline constexpr std::uint8_t kMouseDoubleClickScan = 0xF1;

class Terminal {
 public:
  virtual ~Terminal() = default;

  /// Shows the cells. `boxes_open` says whether any box is open (full-screen view) or the
  /// console is to be seen.
  virtual void Update(const VideoMemory& video, bool boxes_open, UpdateReason reason) = 0;
  /// Waits for one key and gives its BIOS code (scan code high, character low); nothing at
  /// the end of input.
  virtual std::optional<std::uint16_t> ReadKey() = 0;
  /// Writes code page 437 text to the console (standard output), at the console cursor.
  virtual void ConsoleWrite(std::string_view text) = 0;
  /// Waits `milliseconds`.
  virtual void Pause(int milliseconds) = 0;
  /// Waits until `Wake` is called (a call since the last wait counts) or the key `code` is
  /// typed: true for the key. Other keys typed meanwhile come from `ReadKey` later, in order.
  virtual bool WaitForWakeOrKey(std::uint16_t code) = 0;
  /// Ends the current or the next `WaitForWakeOrKey`; safe to call from any thread.
  virtual void Wake() = 0;
  /// Whether the key `code` has been typed, without waiting for one (only for the moment that
  /// tells a lone Esc from a key's sequence); other keys come from `ReadKey` later, in order.
  virtual bool TakeTypedKey(std::uint16_t code) = 0;
  /// Whether a key has been typed ahead and waits to be read: the screen the next key
  /// wait shows would at once be changed by it.
  virtual bool KeyWaiting() = 0;

  /// The program's own cursor on the 80 x 25 screen: console text moves it, the dialogs
  /// put it where they want it.
  void GetCursor(int& column, int& row) const {
    column = cursor_column_;
    row = cursor_row_;
  }
  void SetCursor(int column, int row) {
    cursor_column_ = column;
    cursor_row_ = row;
  }

  /// Hides the terminal's cursor until `RestoreCursor`.
  virtual void HideCursor() = 0;
  virtual void RestoreCursor() = 0;
  /// Makes Ctrl-C, Ctrl-\ and Ctrl-Z keys without effect until `RestoreBreakKeys`.
  virtual void GuardBreakKeys() = 0;
  virtual void RestoreBreakKeys() = 0;

  /// Asks for mouse clicks and the wheel as keys while the screen is shown, or no longer.
  virtual void ReportMouse(bool /*on*/) {}

  /// Whether the screen shows the cells' Unicode `text` (a UTF-8 locale), so that names may
  /// show characters code page 437 lacks.
  virtual bool ShowsUnicode() { return false; }

  /// True when the display has no colours (the monochrome adapter's form).
  virtual bool Monochrome() = 0;
  /// False when nothing can be chosen (standard input or output is not a terminal).
  virtual bool Interactive() = 0;

 protected:
  /// Moves the cursor over console `text` as written at it: a character one column on, a
  /// line feed to the start of the next row (the last row stays the last), CR nowhere.
  void FollowConsoleText(std::string_view text) {
    for (char ch : text) {
      if (ch == '\n') {
        cursor_column_ = 0;
        if (cursor_row_ < kScreenRows - 1) ++cursor_row_;
      } else if (ch != '\r') {
        ++cursor_column_;
      }
    }
  }

 private:
  int cursor_column_ = 0, cursor_row_ = 0;
};

}  // namespace korvaxi::platform
