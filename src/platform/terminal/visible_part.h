// Which rows of the 80 x 25 screen a terminal too low for all of them shows.
#pragma once

#include "platform/terminal/video_memory.h"

namespace korvaxi::platform {

/// The first screen row shown on a terminal of `columns` x `rows`: 0 where all 25 rows
/// fit; otherwise the part that fits (the hint below takes a row), moved down just as far
/// as `focus_row` (the program's cursor: the selector's highlighted row) needs to be in it.
int VisibleTop(int columns, int rows, int focus_row);

/// `video` with its rows from `top` on moved to the top; the rows below them blank.
VideoMemory RowsFrom(const VideoMemory& video, int top);

}  // namespace korvaxi::platform
