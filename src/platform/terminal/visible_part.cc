#include "platform/terminal/visible_part.h"

#include <algorithm>

namespace korvaxi::platform {

int VisibleTop(int columns, int rows, FocusRows focus) {
  if (columns >= kScreenColumns && rows >= kScreenRows) return 0;
  int shown_rows = std::clamp(rows - 1, 0, kScreenRows);
  if (shown_rows == 0) return 0;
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
