// The screen, keyboard and console side of the host layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/terminal/input_event.h"
#include "platform/terminal/video_memory.h"
#include "platform/terminal/visible_part.h"

namespace korvaxi::platform {

/// Why the screen is handed over. `kKeyWait`, `kPause` and `kExit` are shown at once; the
/// others may be merged with the next ones when they come faster than the terminal shows
/// them, but the last state is always shown soon after. `kKeyAhead` is a key wait while a
/// key typed ahead waits already: its frame is drawn, not this one.
enum class UpdateReason { kKeyWait, kPause, kBoxChange, kProgress, kExit, kWrite, kKeyAhead };

/// What a long step (an encoding, a read that may never end) needs of the keyboard: Esc
/// seen while it works, and the rest of what is typed meanwhile dropped when it ends.
class BusyKeys {
 public:
  /// Waits until `Wake` is called (a call since the last wait counts) or the key `code` is
  /// typed: true for the key. Other input meanwhile is kept until `DropTypedInput`.
  virtual bool WaitForWakeOrKey(std::uint16_t code) = 0;
  /// Ends the current or the next `WaitForWakeOrKey`; safe to call from any thread.
  virtual void Wake() = 0;
  /// Whether the key `code` has been typed, without waiting for one (only for the moment that
  /// tells a lone Esc from a key's sequence); other input is kept until `DropTypedInput`.
  virtual bool TakeTypedKey(std::uint16_t code) = 0;
  /// Drops all input typed so far, the kept input too: what is typed while the program
  /// works belongs to its busy box and never reaches the dialog that follows.
  virtual void DropTypedInput() = 0;

 protected:
  ~BusyKeys() = default;
};

class Terminal : public BusyKeys {
 public:
  virtual ~Terminal() = default;

  /// Shows the cells. `boxes_open` says whether any box is open (full-screen view) or the
  /// console is to be seen.
  virtual void Update(const VideoMemory& video, bool boxes_open, FocusRows focus,
                      UpdateReason reason) = 0;
  /// Waits for what the user does next; nothing at the end of input.
  virtual std::optional<InputEvent> ReadEvent() = 0;
  /// Whether input typed ahead waits to be read: the screen the next wait shows would at
  /// once be changed by it.
  virtual bool KeyWaiting() = 0;
  /// Whether the input has ended for good (the terminal gone, standard input at its end)
  /// and nothing typed before waits: every wait for a key returns at once from now on, so
  /// no question can be answered any more.
  virtual bool InputEnded() = 0;
  /// Asks for mouse clicks and the wheel while the screen is shown, or no longer.
  virtual void ReportMouse(bool /*on*/) {}

  /// Writes code page 437 text to the console (standard output), at the console cursor.
  virtual void ConsoleWrite(std::string_view text) = 0;
  /// Waits `milliseconds`.
  virtual void Pause(int milliseconds) = 0;

  /// Hides the terminal's cursor until `RestoreCursor`.
  virtual void HideCursor() = 0;
  virtual void RestoreCursor() = 0;
  /// Makes Ctrl-C, Ctrl-\ and Ctrl-Z keys without effect until `RestoreBreakKeys`.
  virtual void GuardBreakKeys() = 0;
  virtual void RestoreBreakKeys() = 0;

  /// Whether the screen shows the cells' Unicode `text` (a UTF-8 locale), so that names may
  /// show characters code page 437 lacks.
  virtual bool ShowsUnicode() { return false; }

  /// True when the display has no colours (the monochrome adapter's form).
  virtual bool Monochrome() = 0;
  /// False when nothing can be chosen (standard input or output is not a terminal).
  virtual bool Interactive() = 0;

  /// Where the console text written so far has left the cursor on the 80 x 25 screen.
  void GetConsoleCursor(int& column, int& row) const {
    column = console_column_;
    row = console_row_;
  }

 protected:
  /// Moves the console cursor over `text` as written at it: a character one column on, a
  /// line feed to the start of the next row (the last row stays the last), CR nowhere.
  void FollowConsoleText(std::string_view text) {
    for (char ch : text) {
      if (ch == '\n') {
        console_column_ = 0;
        if (console_row_ < kScreenRows - 1) ++console_row_;
      } else if (ch != '\r') {
        ++console_column_;
      }
    }
  }

 private:
  int console_column_ = 0, console_row_ = 0;
};

}  // namespace korvaxi::platform
