// Which rows of the 80 x 25 screen a terminal too low for all of them shows.
#pragma once

#include "platform/terminal/video_memory.h"

namespace korvaxi::platform {

/// The screen rows the user must see, first to last.
struct FocusRows {
  int first = 0, last = 0;
  friend bool operator==(const FocusRows&, const FocusRows&) = default;
};

/// The first screen row shown on a terminal of `columns` x `rows`: 0 where all 25 rows
/// fit; otherwise the part that fits (the hint below takes a row), moved down from the top
/// just as far as the `focus` rows need to be in it (their first row where not all fit).
int VisibleTop(int columns, int rows, FocusRows focus);

/// `video` with its rows from `top` on moved to the top; the rows below them blank.
VideoMemory RowsFrom(const VideoMemory& video, int top);

}  // namespace korvaxi::platform
