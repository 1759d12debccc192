// A terminal in memory for in-process tests: the last shown cells, scripted input and the
// console text.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/terminal/terminal.h"
#include "platform/terminal/wake_flag.h"

namespace korvaxi::platform {

class VirtualTerminal : public Terminal {
 public:
  void Update(const VideoMemory& video, bool boxes_open, FocusRows focus,
              UpdateReason reason) override;
  std::optional<InputEvent> ReadEvent() override;
  bool KeyWaiting() override { return false; }
  /// True once a read has found no input left, until a test gives it more.
  bool InputEnded() override;
  void ConsoleWrite(std::string_view text) override;
  void Pause(int milliseconds) override;
  bool WaitForWakeOrKey(std::uint16_t code) override;
  void Wake() override;
  bool TakeTypedKey(std::uint16_t code) override;
  void DropTypedInput() override;
  void HideCursor() override { cursor_hidden = true; }
  void RestoreCursor() override { cursor_hidden = false; }
  void GuardBreakKeys() override { breaks_guarded = true; }
  void RestoreBreakKeys() override { breaks_guarded = false; }
  bool Monochrome() override { return monochrome; }
  bool ShowsUnicode() override { return unicode; }
  bool Interactive() override { return interactive; }

  /// Input still to come: `events` (clicks, pastes, keys) first, then `keys` as BIOS codes.
  std::deque<InputEvent> events;
  std::deque<std::uint16_t> keys;
  /// Keys typed while the program works, as BIOS codes: a wake wait or a look for a typed key
  /// sees them first. Once it has worked, those not dropped come before all other input, as
  /// a real terminal hands them on.
  std::deque<std::uint16_t> busy_keys;
  /// Called before each input is handed out, with the screen as last shown; lets a test look.
  std::function<void(const VirtualTerminal&)> on_key_wait;
  /// Called at each pause; lets a test type while the program pauses.
  std::function<void(VirtualTerminal&)> on_pause;

  VideoMemory shown{};
  bool shown_boxes_open = false;
  FocusRows shown_focus;
  int updates = 0;
  int key_waits = 0;
  /// Reads that found the input at its end. A program that goes on reading long after that
  /// is stuck in a loop: the test aborts with a message rather than hang.
  int reads_after_end = 0;
  static constexpr int kMostReadsAfterEnd = 1000;
  std::string console;  ///< everything written to the console, code page 437
  int paused_ms = 0;
  bool cursor_hidden = false;
  bool breaks_guarded = false;
  bool monochrome = false;
  bool unicode = false;  ///< as a terminal in a UTF-8 locale
  bool interactive = true;

 private:
  WakeFlag woken_;
  std::deque<std::uint16_t> kept_;  // busy keys that a look for another key passed
  bool worked_ = false;             // a wait or a look for a busy key has come
};

}  // namespace korvaxi::platform
