// The console of a run without a terminal that can show the screen: text to standard
// output, no keys.
#pragma once

#include <string>

#include "platform/terminal/glyph_map.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/wake_flag.h"

namespace korvaxi::platform {

class StreamTerminal : public Terminal {
 public:
  /// `why` is the line for standard error that says why no screen is shown; `glyphs` turn
  /// the console text into the locale's characters.
  StreamTerminal(const std::string& why, GlyphMap glyphs);

  void Update(const VideoMemory&, bool, FocusRows, UpdateReason) override {}
  std::optional<InputEvent> ReadEvent() override { return std::nullopt; }
  void ConsoleWrite(std::string_view text) override;
  void Pause(int milliseconds) override;
  void HideCursor() override {}
  void RestoreCursor() override {}
  void GuardBreakKeys() override {}
  void RestoreBreakKeys() override {}
  bool Monochrome() override { return false; }
  bool Interactive() override { return false; }
  bool KeyWaiting() override { return false; }
  bool InputEnded() override { return true; }
  // No keys come: only a wake ends the wait.
  bool WaitForWakeOrKey(std::uint16_t) override;
  void Wake() override { woken_.Set(); }
  bool TakeTypedKey(std::uint16_t) override { return false; }
  void DropTypedInput() override {}

 private:
  const GlyphMap glyphs_;
  WakeFlag woken_;
};

}  // namespace korvaxi::platform
