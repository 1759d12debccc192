#include "screen/windows.h"

#include <algorithm>

#include "screen/screen.h"
#include "text/short_text.h"
#include "text/text_helpers.h"

namespace korvaxi {

using platform::kScreenColumns;
using platform::kScreenRows;

namespace {

// The single-line frame: horizontal, top-left, top-right, bottom-left, bottom-right, vertical.
constexpr std::uint8_t kFrame[6] = {0xC4, 0xDA, 0xBF, 0xC0, 0xD9, 0xB3};

// A text made of one first character, a repeated middle and one last character.
std::string FrameRow(std::uint8_t first, std::uint8_t middle, std::uint8_t last, int width) {
  std::string row(1, static_cast<char>(first));
  // A width below 2 would go negative and wrap to a huge count; held at 0, the row is just its two
  // end characters.
  row += FillText(middle, static_cast<std::size_t>(std::max(width - 2, 0)));
  row += static_cast<char>(last);
  return row;
}

}  // namespace

void InitScreen(Screen& screen, platform::ExitChain& exits) { InstallBreakHandlers(screen, exits); }

namespace {

// `count` cells, `cell_of(i)` the i-th, written at `column`, `row` of the top window.
// Clipped at the screen's right edge rather than running on into the next row: a box near
// the edge would otherwise leave shadow cells behind that its window never saved. A
// character of two cells whose right half would fall past the edge is left out, a blank
// in its place.
template <typename CellOf>
void WriteCells(Screen& screen, int column, int row, std::size_t count, CellOf cell_of) {
  count = std::min<std::size_t>(count, kScreenColumns);
  if (column < 0 || row < 0 || column >= kScreenColumns || row >= kScreenRows) return;
  count = std::min<std::size_t>(count, static_cast<std::size_t>(kScreenColumns - column));
  const ScreenWindow& top = screen.TopWindow();
  int y = top.Y + row;
  if (y < 0 || y >= kScreenRows) return;
  bool changed = false;
  for (std::size_t i = 0; i < count; ++i) {
    int x = top.X + column + static_cast<int>(i);
    if (x >= kScreenColumns) break;
    platform::Cell cell = cell_of(i);
    if (cell.wide && (x + 1 >= kScreenColumns || i + 1 >= count)) cell = {' ', cell.attr};
    platform::Cell& target = screen.video.At(x, y);
    if (target != cell) {
      target = cell;
      changed = true;
    }
  }
  if (changed) screen.Update(platform::UpdateReason::kWrite);
}

}  // namespace

void WriteAt(Screen& screen, int column, int row, std::uint8_t attr, std::string_view text) {
  WriteCells(screen, column, row, text.size(), [text, attr](std::size_t i) {
    return platform::Cell{static_cast<std::uint8_t>(text[i]), attr};
  });
}

void WriteCellsAt(Screen& screen, int column, int row, const std::vector<platform::Cell>& cells) {
  WriteCells(screen, column, row, cells.size(), [&cells](std::size_t i) { return cells[i]; });
}

void OpenWindow(Screen& screen, int x, int y, int width, int height) {
  ScreenWindow window{x, y, width, height, {}};
  // Saves row by row, only cells on the screen. The right and bottom edges are clipped here, so
  // `x` and `y` are expected to be 0 or more.
  for (int r = y; r < y + height && r < kScreenRows; ++r) {
    for (int c = x; c < x + width && c < kScreenColumns; ++c) {
      window.Cells.push_back(screen.video.At(c, r));
    }
  }
  screen.chain.push_back(std::move(window));
}

void CloseWindow(Screen& screen) {
  if (!screen.BoxesOpen()) return;
  const ScreenWindow& window = screen.chain.back();
  std::size_t i = 0;
  // Same bounds and order as in OpenWindow: `i` walks the saved cells in sequence, so both loops
  // have to change together.
  for (int r = window.Y; r < window.Y + window.Height && r < kScreenRows; ++r) {
    for (int c = window.X; c < window.X + window.Width && c < kScreenColumns; ++c) {
      screen.video.At(c, r) = window.Cells[i++];
    }
  }
  // Only now, since `window` refers into the chain.
  screen.chain.pop_back();
  screen.Update(platform::UpdateReason::kBoxChange);
}

void DrawFrame(Screen& screen, int x, int y, int width, int height, std::uint8_t attr) {
  const std::uint8_t* f = kFrame;
  WriteAt(screen, x, y, attr, FrameRow(f[1], f[0], f[2], width));
  WriteAt(screen, x, y + height - 1, attr, FrameRow(f[3], f[0], f[4], width));
  std::string middle = FrameRow(f[5], ' ', f[5], width);
  for (int r = y + 1; r <= y + height - 2; ++r) WriteAt(screen, x, r, attr, middle);
}

void DrawShadow(Screen& screen, int x, int y, int width, int height) {
  constexpr std::uint8_t kShade = 0xB1;
  constexpr std::uint8_t kShadowAttr = 0x07;
  // For a 44 x 7 box at 0, 0: columns 44 and 45 in rows 1 to 6, then row 7 from column 2 to 45.
  for (int r = y + 1; r <= y + height - 1; ++r) {
    WriteAt(screen, x + width, r, kShadowAttr, FillText(kShade, 2));
  }
  WriteAt(screen, x + 2, y + height, kShadowAttr,
          FillText(kShade, static_cast<std::size_t>(std::max(width, 0))));
}

void CenteredBox(Screen& screen, int width, int height, std::uint8_t attr) {
  int x = 40 - width / 2;
  int y = 12 - height / 2;
  OpenWindow(screen, x, y, width + 2, height + 1);
  DrawFrame(screen, 0, 0, width, height, attr);
  DrawShadow(screen, 0, 0, width, height);
  screen.Update(platform::UpdateReason::kBoxChange);
}

}  // namespace korvaxi
