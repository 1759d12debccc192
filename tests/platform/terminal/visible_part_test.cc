#include "platform/terminal/visible_part.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace korvaxi::platform {
namespace {

TEST(VisiblePartTest, TopFollowsTheFocusOnlyWhereTheTerminalIsTooSmall) {
  struct Case {
    int columns, rows, focus, top;
  } const cases[] = {
      {80, 25, 24, 0}, {120, 40, 24, 0},  // all rows fit
      {80, 24, 24, 1}, {120, 24, 23, 0},  // 24 rows: the page but its bottom row
      {80, 23, 21, 0}, {80, 23, 22, 1},   // 22 rows shown, the hint below
      {80, 20, 5, 0},  {80, 20, 18, 0},   // 19 rows shown, the hint below
      {80, 20, 19, 1}, {80, 20, 24, 6},   // moved just as far as the focus needs
      {40, 25, 24, 1}, {40, 30, 24, 0},   // too narrow: the hint takes the last row
      {80, 1, 24, 0},  {80, 0, 10, 0},    // no screen row at all
      {80, 2, 30, 24}, {80, 10, -3, 0},   // clamped to the screen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleTop(c.columns, c.rows, {c.focus, c.focus}), c.top)
        << c.columns << "x" << c.rows << " focus " << c.focus;
  }
}

TEST(VisiblePartTest, RowsShownAndTheHint) {
  struct Case {
    int columns, rows, shown;
    bool hint;
  } const cases[] = {
      {80, 25, 25, false}, {200, 60, 25, false}, {80, 24, 24, false}, {132, 24, 24, false},
      {79, 24, 23, true},  {80, 23, 22, true},   {79, 30, 25, true},  {10, 5, 4, true},
      {80, 1, 0, true},    {80, 0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownRows(c.columns, c.rows), c.shown) << c.columns << "x" << c.rows;
    EXPECT_EQ(ShowsHint(c.columns, c.rows), c.hint) << c.columns << "x" << c.rows;
  }
}

TEST(VisiblePartTest, AFocusOfSeveralRowsIsShownWholeOrFromItsFirstRow) {
  struct Case {
    int rows, first, last, also, top;
  } const cases[] = {
      {20, 9, 15, -1, 0},   // in view from the top
      {20, 9, 21, -1, 3},   // moved as far as its last row needs
      {20, 16, 24, -1, 6},  // the bottom of the screen
      {8, 9, 15, -1, 9},    // taller than the part shown: from its first row
      {24, 0, 24, -1, 0},   // the whole screen on 80 x 24: from the top
      {24, 9, 24, -1, 1},   // a box down to the bottom row
      {20, 9, 15, 22, 4},   // the further row fits with them
      {20, 9, 15, 2, 0},    // ... above them
      {20, 20, 23, 2, 5},   // ... does not fit: the focus rows alone
      {8, 9, 15, 22, 9},    // nor where they do not fit themselves
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleTop(80, c.rows, {c.first, c.last, c.also}), c.top)
        << c.rows << " rows, " << c.first << " to " << c.last << " and " << c.also;
  }
}

TEST(VisiblePartTest, RowsFromMovesTheRowsUpAndBlanksTheRest) {
  VideoMemory video{};
  for (int row = 0; row < kScreenRows; ++row)
    video.At(3, row) = {static_cast<std::uint8_t>('A' + row), 0x1F};
  VideoMemory shifted = RowsFrom(video, 4);
  EXPECT_EQ(shifted.At(3, 0).ch, 'E');
  EXPECT_EQ(shifted.At(3, 20).ch, 'Y');
  EXPECT_EQ(shifted.At(3, 21), Cell{});
  EXPECT_EQ(shifted.At(0, 0), video.At(0, 4));
}

// A page whose frame runs down to the bottom row, with the key help on the row above.
VideoMemory Page(std::string_view bottom_text) {
  VideoMemory video{};
  for (int row = 0; row < kScreenRows; ++row) video.At(0, row) = {0xB3, 0x1F};
  for (int c = 1; c + 1 < kScreenColumns; ++c) video.At(c, kScreenRows - 1) = {0xC4, 0x1F};
  video.At(0, kScreenRows - 1) = {0xC0, 0x1F};
  video.At(kScreenColumns - 1, kScreenRows - 1) = {0xD9, 0x1F};
  for (std::size_t i = 0; i < bottom_text.size(); ++i) {
    video.At(5 + static_cast<int>(i), kScreenRows - 1).ch =
        static_cast<std::uint8_t>(bottom_text[i]);
  }
  video.At(1, kScreenRows - 2).ch = 'F';  // the key help
  return video;
}

TEST(VisiblePartTest, OnTwentyFourRowsABottomRowWithTextTakesThePlaceOfTheKeyHelp) {
  struct Case {
    int columns, rows;
    std::string_view bottom;
    FocusRows focus;
    ShownPart part;
  } const cases[] = {
      {80, 24, "", {5, 5}, {0, 24, false}},                             // plain frame: rows 0..23
      {80, 24, " 1 Datei markiert (5 Bytes) ", {5, 5}, {0, 24, true}},  // rows 0..22 and 24
      {132, 24, " 2 ", {5, 5}, {0, 24, true}},
      {80, 24, " 1 ", {9, 24}, {1, 24, false}},      // a box down to the bottom row
      {80, 24, " 1 ", {9, 23}, {0, 24, false}},      // a box that needs the key help's row
      {80, 24, " 1 ", {9, 15, 23}, {0, 24, false}},  // ... or its further row
      {80, 25, " 1 ", {5, 5}, {0, 25, false}},       // all rows fit
      {80, 23, " 1 ", {5, 5}, {0, 22, false}},       // smaller: as ever
      {79, 24, " 1 ", {5, 5}, {0, 23, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartShown(c.columns, c.rows, c.focus, Page(c.bottom)), c.part)
        << c.columns << "x" << c.rows << " '" << c.bottom << "' focus " << c.focus.first;
  }
}

TEST(VisiblePartTest, TheBottomRowShownInPlaceOfTheKeyHelp) {
  VideoMemory page = Page(" 1 Datei ");
  struct Case {
    ShownPart part;
    std::vector<int> screen_rows;  // on the terminal's rows 21 to 24
  } const cases[] = {
      {{0, 24, false}, {21, 22, 23, -1}},
      {{0, 24, true}, {21, 22, 24, -1}},
      {{1, 24, false}, {22, 23, 24, -1}},
  };
  for (const Case& c : cases) {
    VideoMemory cells = PartCells(page, c.part);
    for (int row = 21; row <= 24; ++row) {
      int screen_row = c.screen_rows[static_cast<std::size_t>(row - 21)];
      EXPECT_EQ(c.part.ScreenRow(row), screen_row) << row;
      if (screen_row < 0) continue;
      for (int col : {0, 1, 5, kScreenColumns - 1}) {
        EXPECT_EQ(cells.At(col, row), page.At(col, screen_row)) << row << "," << col;
      }
    }
  }
  EXPECT_FALSE(BottomRowHoldsText(Page("")));
  EXPECT_TRUE(BottomRowHoldsText(Page("1")));
}

}  // namespace
}  // namespace korvaxi::platform
