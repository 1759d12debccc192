// The 80 x 25 text screen as cells of character and attribute.
#pragma once

#include <array>
#include <cstdint>

namespace korvaxi::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

/// The `text` of the cell right of a double-width character, which that character covers.
inline constexpr char32_t kRightHalf = 0x110000;

/// One screen cell: a code page 437 character and a PC text attribute. Where a name holds a
/// character that code page 437 lacks, a terminal that shows Unicode shows `text` instead:
/// that character and up to three combining marks (0 where unused), across this cell and
/// the next where it is `wide`; `ch` is then what other terminals show.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool wide = false;
  std::array<char32_t, 4> text{};
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The screen's cells, row by row. Only the window operations write it.
struct VideoMemory {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};

  Cell& At(int column, int row) { return cells[row * kScreenColumns + column]; }
  const Cell& At(int column, int row) const { return cells[row * kScreenColumns + column]; }
};

}  // namespace korvaxi::platform
