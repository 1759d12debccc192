/*
 * Chooses which rows of the 25-row screen a smaller terminal shows, and builds the cells for them.
 * `PartShown` settles the first row, the row count and whether the last terminal row carries the
 * screen's bottom row. `ScreenRow` and `PartCells` both follow that result, so the row mapping and
 * the drawn cells agree.
 */
#include "platform/terminal/visible_part.h"

#include <algorithm>

namespace korvaxi::platform {

bool ShowsHint(int columns, int rows) {
  // An 80 x 24 terminal gets no hint: it is one row short, and a hint would cost it a second one.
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
  // Puts the focus at the lower edge: with 10 rows shown and a focus of 12 to 14, `top` is 5. A
  // focus taller than the part is shown from its first row instead.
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

int ShownPart::ScreenRow(int terminal_row) const {
  if (terminal_row < 0 || terminal_row >= rows) return -1;
  if (bottom_for_last && terminal_row == rows - 1) return kScreenRows - 1;
  int row = top + terminal_row;
  return row < kScreenRows ? row : -1;
}

bool BottomRowHoldsText(const VideoMemory& video) {
  // Blanks and the line drawing characters of code page 437 make a frame line.
  constexpr std::uint8_t kFirstLineDrawing = 0xB3, kLastLineDrawing = 0xDA;
  for (int c = 0; c < kScreenColumns; ++c) {
    const Cell& cell = video.At(c, kScreenRows - 1);
    bool frame =
        cell.text[0] == 0 && (cell.ch == 0 || cell.ch == ' ' ||
                              (cell.ch >= kFirstLineDrawing && cell.ch <= kLastLineDrawing));
    if (!frame) return true;
  }
  return false;
}

ShownPart PartShown(int columns, int rows, FocusRows focus, const VideoMemory& video) {
  ShownPart part{VisibleTop(columns, rows, focus), ShownRows(columns, rows)};
  const int replaced = kScreenRows - 2;
  // Row 23 is the one given up when row 24 takes the last terminal row, so a focus that includes
  // it rules the swap out.
  bool focus_needs_it =
      (focus.first <= replaced && focus.last >= replaced) || focus.also == replaced;
  part.bottom_for_last =
      part.top == 0 && part.rows == kScreenRows - 1 && !focus_needs_it && BottomRowHoldsText(video);
  return part;
}

VideoMemory PartCells(const VideoMemory& video, const ShownPart& part) {
  VideoMemory cells = part.top == 0 ? video : RowsFrom(video, part.top);
  if (part.bottom_for_last && part.rows > 0) {
    for (int c = 0; c < kScreenColumns; ++c) {
      cells.At(c, part.rows - 1) = video.At(c, kScreenRows - 1);
    }
  }
  return cells;
}

}  // namespace korvaxi::platform
