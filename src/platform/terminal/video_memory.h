// The 80 x 25 text screen as cells of character and attribute.
#pragma once

#include <array>
#include <cstdint>

namespace korvaxi::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

/// One screen cell: a code page 437 character and a PC text attribute.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The screen's cells, row by row. Only the window operations write it.
struct VideoMemory {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};

  Cell& At(int column, int row) { return cells[row * kScreenColumns + column]; }
  const Cell& At(int column, int row) const { return cells[row * kScreenColumns + column]; }
};

}  // namespace korvaxi::platform
