/*
 * Sorts a mouse report into wheel keys, a click or nothing, and keeps the cell and time of the
 * last click to judge the next press by.
 */
#include "platform/terminal/mouse_clicks.h"

#include "platform/terminal/key_tables.h"
#include "platform/terminal/video_memory.h"

namespace korvaxi::platform {

std::vector<InputEvent> MouseClicks::Take(const MouseReport& report, const ShownPart& part,
                                          Clock::time_point now) {
  constexpr int kModifierBits = 4 | 8 | 16;
  constexpr int kWheelUp = 64, kWheelDown = 65;
  // The move bit 32 stays in, so a drag with the left button is not taken for a press, while Shift
  // with the wheel (68) still counts as 64.
  int button = report.button & ~kModifierBits;
  if (button == kWheelUp || button == kWheelDown) {
    SpecialKey key = button == kWheelUp ? SpecialKey::kUp : SpecialKey::kDown;
    return std::vector<InputEvent>(kWheelRows, InputEvent::Key(SpecialKeyCode(key, 0)));
  }
  if (button != 0 || !report.press) return {};
  int row = part.ScreenRow(report.row);
  if (row < 0) return {};
  bool double_click =
      row == last_row_ && report.column == last_column_ && now - last_ <= kDoubleClickTime;
  last_ = now;
  last_column_ = report.column;
  // No shown row is -1, so a third quick press cannot pair with the second.
  last_row_ = double_click ? -1 : row;
  InputEvent click;
  click.kind = double_click ? InputEvent::Kind::kDoubleClick : InputEvent::Kind::kClick;
  click.row = row;
  click.column = report.column;
  return {click};
}

}  // namespace korvaxi::platform
