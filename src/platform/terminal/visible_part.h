// Which rows of the 80 x 25 screen a terminal too low for all of them shows.
#pragma once

#include "platform/terminal/video_memory.h"

namespace korvaxi::platform {

/// The screen rows the user must see, first to last, and a row to be seen with them where
/// the part shown holds them all (none where negative).
struct FocusRows {
  int first = 0, last = 0;
  int also = -1;
  friend bool operator==(const FocusRows&, const FocusRows&) = default;
};

/// How many screen rows a terminal of `columns` x `rows` shows: all 25 where they fit; 24,
/// the page without its bottom frame line, where 80 columns and 24 rows fit (the usual
/// size of terminal windows; see `PartShown` for the bottom line); otherwise all its rows but the
/// last, which holds the hint to enlarge it.
int ShownRows(int columns, int rows);
/// Whether the terminal's last row holds the hint to enlarge it.
bool ShowsHint(int columns, int rows);

/// The first screen row shown on a terminal of `columns` x `rows`: 0 where all 25 rows
/// fit; otherwise the part that fits, moved down from the top just as far as the `focus`
/// rows need to be in it (their first row where not all fit), with its `also` row where
/// there is room for it as well.
int VisibleTop(int columns, int rows, FocusRows focus);

/// `video` with its rows from `top` on moved to the top; the rows below them blank.
VideoMemory RowsFrom(const VideoMemory& video, int top);

/// The screen rows a terminal shows: `rows` rows from `top` on, the last of them in the
/// place of the screen's bottom row where `bottom_for_last`.
struct ShownPart {
  int top = 0, rows = kScreenRows;
  bool bottom_for_last = false;
  friend bool operator==(const ShownPart&, const ShownPart&) = default;
  /// The screen row on the terminal's row `terminal_row`; -1 where it shows none.
  int ScreenRow(int terminal_row) const;
};

/// Whether the screen's bottom row holds more than a frame line: text such as the count
/// of marked files the page writes into its bottom frame.
bool BottomRowHoldsText(const VideoMemory& video);

/// The part of `video` a terminal of `columns` x `rows` shows, the `focus` rows in it: where
/// it shows 24 rows from the top and the bottom row holds text, that row in the place of
/// the row above it (the key help, which F1 tells as well), unless the focus needs that one.
ShownPart PartShown(int columns, int rows, FocusRows focus, const VideoMemory& video);

/// `video` as the terminal shows `part` of it, from the terminal's top row on; the rows
/// below the part blank.
VideoMemory PartCells(const VideoMemory& video, const ShownPart& part);

}  // namespace korvaxi::platform
