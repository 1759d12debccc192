#include "platform/terminal/visible_part.h"

#include <algorithm>

namespace korvaxi::platform {

bool ShowsHint(int columns, int rows) {
  return rows > 0 && (columns < kScreenColumns || rows < kScreenRows - 1);
}

int ShownRows(int columns, int rows) {
  if (!ShowsHint(columns, rows)) return std::min(std::max(rows, 0), kScreenRows);
  return std::clamp(rows - 1, 0, kScreenRows);
}

int VisibleTop(int columns, int rows, FocusRows focus) {
  int shown_rows = ShownRows(columns, rows);
  if (shown_rows == 0 || shown_rows == kScreenRows) return 0;
  if (focus.also >= 0) {
    FocusRows with{std::min(focus.first, focus.also), std::max(focus.last, focus.also)};
    if (with.last - with.first < shown_rows) focus = with;
  }
  int top = std::clamp(focus.last - shown_rows + 1, 0, kScreenRows - shown_rows);
  return std::clamp(std::min(top, focus.first), 0, kScreenRows - shown_rows);
}

VideoMemory RowsFrom(const VideoMemory& video, int top) {
  VideoMemory shifted{};
  for (int r = 0; r + top < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) shifted.At(c, r) = video.At(c, r + top);
  }
  return shifted;
}

}  // namespace korvaxi::platform
