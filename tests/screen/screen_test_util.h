// Reading the virtual screen back in tests.
#pragma once

#include <string>

#include "platform/terminal/video_memory.h"

namespace korvaxi::testing {

/// The characters of `length` cells of `row` from `column` on.
inline std::string CellText(const platform::VideoMemory& video, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    text += static_cast<char>(video.At(c, row).ch);
  }
  return text;
}

/// A screen filled with a pattern that differs in every cell, so that a lost or misplaced
/// cell shows.
inline platform::VideoMemory PatternScreen() {
  platform::VideoMemory video;
  for (int i = 0; i < platform::kScreenColumns * platform::kScreenRows; ++i) {
    video.cells[i] =
        platform::Cell{static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(i % 251)};
  }
  return video;
}

}  // namespace korvaxi::testing
