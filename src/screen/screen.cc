#include "screen/screen.h"

#include <algorithm>

namespace korvaxi {

platform::FocusRows Screen::Focus() const {
  const ScreenWindow& top = TopWindow();
  // The page itself (the selector's frame fills the screen) keeps the cursor's row.
  if (!BoxesOpen() || top.Height >= platform::kScreenRows) return {cursor_row, cursor_row};
  int first = std::clamp(top.Y, 0, platform::kScreenRows - 1);
  int last = std::clamp(top.Y + top.Height - 1, first, platform::kScreenRows - 1);
  return {first, last, cursor_row};
}

}  // namespace korvaxi
