/*
 * Draws the visible part of the screen memory on the terminal and switches full-screen mode on and
 * off around it. Drawing enters full screen when needed and sends the frame against the last one
 * shown; leaving, giving back and retaking the terminal forget that frame, so the next one is
 * drawn whole. The flags here record what the terminal was last told, so each change of mode has
 * to update them along with the bytes.
 */
#include "platform/terminal/screen_output.h"

#include <sys/ioctl.h>

#include "platform/terminal/frame_strings.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/write_all.h"

namespace korvaxi::platform {

std::string LeaveFullScreenBytes(const TerminalCaps& caps, bool mouse_on) {
  return caps.reset + caps.clear + (mouse_on ? caps.mouse_off : "") + caps.paste_off +
         caps.keypad_off + caps.leave_full_screen;
}

std::string NormalBytes(const TerminalCaps& caps) {
  return caps.reset + caps.keypad_off + caps.show_cursor;
}

ScreenOutput::ScreenOutput(int out_fd, TerminalCaps caps, ColourMode mode, GlyphMap glyphs)
    : out_fd_(out_fd),
      caps_(std::move(caps)),
      mode_(mode),
      glyphs_(std::move(glyphs)),
      hint_(glyphs_.Utf8() ? std::string() : glyphs_.ConsoleText(kTooSmallHintCp437)) {}

RenderStrings ScreenOutput::Strings(int screen_rows) const {
  RenderStrings strings = FrameStrings(caps_, mode_, screen_rows);
  if (!glyphs_.Utf8()) {
    // A pointer to this object's own map: the strings must not outlive it.
    strings.glyphs = &glyphs_;
    strings.hint = hint_;
  }
  return strings;
}

// Only builds the bytes but already records the mode as entered, so the caller must write them
// out.
std::string ScreenOutput::EnterBytes(bool mouse) {
  std::string out = caps_.enter_full_screen + caps_.keypad_on;
  if (!glyphs_.Utf8()) out += caps_.enable_line_drawing;
  out += caps_.paste_on;
  if (mouse) out += caps_.mouse_on;
  mouse_shown_ = mouse;
  if (cursor_hidden_) out += caps_.hide_cursor;
  full_screen_ = true;
  have_shown_ = false;
  SetFullScreenShown(true);
  return out;
}

void ScreenOutput::Draw(const VideoMemory& video, FocusRows focus, bool mouse) {
  std::string out;
  if (!full_screen_) out = EnterBytes(mouse);
  winsize size{};
  int columns = kScreenColumns, rows = kScreenRows;
  // Without a usable size, such as when the output is no terminal, the full screen's own size is
  // assumed.
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  // A move of the visible part redraws it all.
  ShownPart part = PartShown(columns, rows, focus, video);
  // The last frame was cut out at the old top, so its rows no longer line up with the new ones.
  if (part.top != part_.top) have_shown_ = false;
  part_ = part;
  VideoMemory view = PartCells(video, part);
  out += RenderFrame(have_shown_ ? &shown_ : nullptr, view, columns, rows, Strings(rows), &pen_);
  shown_ = view;
  have_shown_ = true;
  WriteAll(out_fd_, out);
}

void ScreenOutput::Leave() {
  if (!full_screen_) return;
  WriteAll(out_fd_, LeaveFullScreenBytes(caps_, mouse_shown_));
  mouse_shown_ = false;
  full_screen_ = false;
  have_shown_ = false;
  // The leaving bytes reset the attributes, so the remembered pen starts afresh too.
  pen_ = Pen{};
  SetFullScreenShown(false);
}

void ScreenOutput::SetMouse(bool on) {
  // Outside full screen nothing is sent; the next `Draw` sets the mouse from its own argument,
  // which it ignores once full screen is on.
  if (!full_screen_ || on == mouse_shown_) return;
  WriteAll(out_fd_, on ? caps_.mouse_on : caps_.mouse_off);
  mouse_shown_ = on;
}

void ScreenOutput::HideCursor() {
  // Kept as a flag because entering full screen and `Retake` hide the cursor again by it.
  cursor_hidden_ = true;
  WriteAll(out_fd_, caps_.hide_cursor);
}

void ScreenOutput::ShowCursor() {
  cursor_hidden_ = false;
  WriteAll(out_fd_, caps_.show_cursor);
}

void ScreenOutput::WriteConsole(std::string_view text) {
  Leave();
  WriteAll(out_fd_, glyphs_.ConsoleText(text));
}

void ScreenOutput::GiveBack() {
  // Must be noted before `Leave`, which clears the flag.
  given_back_shown_ = full_screen_;
  Leave();
  WriteAll(out_fd_, NormalBytes(caps_));
}

// True tells the caller that a full screen was up and has to be drawn again; with the flag
// cleared, the next `Draw` sends the entering bytes first.
bool ScreenOutput::Retake() {
  if (cursor_hidden_) WriteAll(out_fd_, caps_.hide_cursor);
  if (!full_screen_ && !given_back_shown_) return false;
  given_back_shown_ = false;
  full_screen_ = false;
  SetFullScreenShown(false);
  have_shown_ = false;
  return true;
}

}  // namespace korvaxi::platform
