// What the user's terminal is sent: the full-screen view entered and left, the frames of
// the 80 x 25 cells, the cursor, mouse reports and the console text on the normal screen.
// Not thread-safe: its owner orders the calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal/glyph_map.h"
#include "platform/terminal/terminal_render.h"
#include "platform/terminal/terminfo_caps.h"
#include "platform/terminal/video_memory.h"
#include "platform/terminal/visible_part.h"

namespace korvaxi::platform {

/// From the full-screen view back to the normal screen, with the modes the view had set
/// (mouse reports among them where `mouse_on`) switched off: the one way the view is left.
std::string LeaveFullScreenBytes(const TerminalCaps& caps, bool mouse_on);
/// Attributes, keypad and cursor as the user had them.
std::string NormalBytes(const TerminalCaps& caps);

class ScreenOutput {
 public:
  ScreenOutput(int out_fd, TerminalCaps caps, ColourMode mode, GlyphMap glyphs);

  /// Shows `video` in the full-screen view, entered first where it is not shown, with
  /// mouse reports asked for where `mouse`; only what changed since the last frame is sent.
  /// On a terminal too low for all rows the part that holds the `focus` rows is shown.
  void Draw(const VideoMemory& video, FocusRows focus, bool mouse);
  /// Back to the normal screen, where the full-screen view is shown.
  void Leave();
  /// The next frame draws every cell.
  void Forget() { have_shown_ = false; }
  bool FullScreen() const { return full_screen_; }
  bool ShowsUnicode() const { return glyphs_.Utf8(); }
  /// The screen rows the terminal shows.
  const ShownPart& Part() const { return part_; }
  /// Mouse reports on or off, where the full-screen view is shown.
  void SetMouse(bool on);
  void HideCursor();
  void ShowCursor();
  /// Code page 437 text on the normal screen, the full-screen view left first.
  void WriteConsole(std::string_view text);
  /// For a stop: the terminal as the program's end leaves it.
  void GiveBack();
  /// Continued: the cursor hidden again where it was; the full-screen view, where it was
  /// shown, entered anew by the next frame (a shell meanwhile may have left it).
  /// Returns whether the view was shown.
  bool Retake();
  /// The terminal's entry.
  const TerminalCaps& Caps() const { return caps_; }

 private:
  std::string EnterBytes(bool mouse);
  RenderStrings Strings(int screen_rows) const;

  const int out_fd_;
  const TerminalCaps caps_;
  const ColourMode mode_;
  const GlyphMap glyphs_;
  const std::string hint_;  // the small terminal's hint in the locale's characters
  bool full_screen_ = false;
  bool given_back_shown_ = false;  // given back for a stop while the view was shown
  bool mouse_shown_ = false;
  bool cursor_hidden_ = false;
  ShownPart part_;
  bool have_shown_ = false;
  VideoMemory shown_{};
  Pen pen_;  // the terminal's style after the last frame; colours stay set between frames
};

}  // namespace korvaxi::platform
