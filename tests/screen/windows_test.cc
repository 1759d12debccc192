/*
 * Exercises the window layer: clipped text output, frames, shadows, and saving and restoring the
 * screen below a box. Opening a box adds a window to the screen's chain together with the cells it
 * is about to cover, and CloseWindow puts those cells back, so boxes must be closed in the reverse
 * order of opening. WriteAt counts from the top window's corner. Tests that check restoring start
 * from PatternScreen and compare all cells afterwards; others look at what the terminal was sent.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "screen/screen.h"
#include "screen_test_util.h"
#include "support/virtual_terminal.h"

namespace korvaxi {
namespace {

using platform::Cell;
using testing::CellText;
using testing::PatternScreen;

// A frame line: `left`, `count` times `fill`, `right` (built piece by piece: GCC 12 warns
// falsely of overlapping copies in "lit" + string).
std::string FrameLine(const char* left, std::size_t count, char fill, const char* right) {
  // `count` excludes the two corners: a box 44 columns wide needs 42.
  std::string line = left;
  line.append(count, fill);
  line += right;
  return line;
}

class WindowsTest : public ::testing::Test {
 protected:
  platform::VirtualTerminal terminal_;
  // Must stay below `terminal_`: members are constructed in declaration order, and the Screen is
  // built from the terminal.
  Screen screen_{terminal_};
};

TEST_F(WindowsTest, WriteAtClipsToTheScreenRelativeToTheWindow) {
  struct Case {
    int column, row;
    std::string text;
    int cells_written;  // counted along row `row` from `column`
  };
  const Case cases[] = {
      {79, 0, "abcde", 1},
      {80, 0, "abcde", 0},
      {0, 25, "abcde", 0},
      {0, 3, "", 0},
      {0, 4, std::string(100, 'x'), 80},
      {10, 24, "tail", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column * 100 + c.row);
    screen_.video = platform::VideoMemory{};
    WriteAt(screen_, c.column, c.row, 0x1E, c.text);
    int written = 0;
    // Counts over the whole screen, so text wrapped onto another row would show as well: 100
    // characters from column 0 must give 80 cells, not 100.
    for (const Cell& cell : screen_.video.cells) written += cell.attr == 0x1E;
    EXPECT_EQ(written, c.cells_written);
    // With nothing written, the start may lie off the screen (column 80 or row 25), where there is
    // no cell to read.
    if (c.cells_written > 0) {
      EXPECT_EQ(CellText(screen_.video, c.column, c.row, c.cells_written),
                c.text.substr(0, c.cells_written));
    }
  }
}

TEST_F(WindowsTest, WriteAtIsRelativeToTheTopWindowAndStopsAtTheRightEdge) {
  CenteredBox(screen_, 44, 7, 0x70);
  WriteAt(screen_, 2, 3, 0x4F, "hi");
  // The box's corner is at column 18, row 9, so its column 2, row 3 is screen column 20, row 12.
  EXPECT_EQ(screen_.video.At(20, 12), (Cell{'h', 0x4F}));
  EXPECT_EQ(screen_.video.At(21, 12), (Cell{'i', 0x4F}));

  // Column 70 of the box is screen column 88: nothing on the screen, nothing wrapped.
  platform::VideoMemory before = screen_.video;
  // Box column 60 is screen column 78, so only the first two of the 19 characters land, in columns
  // 78 and 79. The limit is the screen's edge, not the box's: the box itself ends at column 61.
  WriteAt(screen_, 60, 3, 0x4F, std::string(19, 'z'));
  for (int c = 0; c < 80; ++c) {
    SCOPED_TRACE(c);
    if (c >= 78) {
      EXPECT_EQ(screen_.video.At(c, 12), (Cell{'z', 0x4F}));
    } else {
      EXPECT_EQ(screen_.video.At(c, 12), before.At(c, 12));
    }
    EXPECT_EQ(screen_.video.At(c, 13), before.At(c, 13));
  }
}

TEST_F(WindowsTest, BusyBoxGeometry) {
  screen_.video = PatternScreen();
  platform::VideoMemory before = screen_.video;
  CenteredBox(screen_, 44, 7, 0x70);

  EXPECT_EQ(screen_.TopWindow().X, 18);
  EXPECT_EQ(screen_.TopWindow().Y, 9);
  // The window is larger than the 44 by 7 box because it includes the shadow, two columns at the
  // right and one row below. Those cells are overwritten too and have to be restored on closing.
  EXPECT_EQ(screen_.TopWindow().Width, 46);
  EXPECT_EQ(screen_.TopWindow().Height, 8);

  const auto& v = screen_.video;
  EXPECT_EQ(CellText(v, 18, 9, 44), FrameLine("\xDA", 42, '\xC4', "\xBF"));
  EXPECT_EQ(CellText(v, 18, 15, 44), FrameLine("\xC0", 42, '\xC4', "\xD9"));
  for (int r = 10; r <= 14; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(CellText(v, 18, r, 44), FrameLine("\xB3", 42, ' ', "\xB3"));
    EXPECT_EQ(v.At(18, r).attr, 0x70);
  }
  for (int r = 10; r <= 15; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(v.At(62, r), (Cell{0xB1, 0x07}));
    EXPECT_EQ(v.At(63, r), (Cell{0xB1, 0x07}));
  }
  EXPECT_EQ(v.At(62, 9), before.At(62, 9));  // the shadow starts one row down
  EXPECT_EQ(v.At(19, 16), before.At(19, 16));
  // The bottom shadow is shifted two columns to the right of the box, so it runs from column 20 to
  // 63 and meets the right-hand shadow in the corner; column 19 keeps its old content.
  EXPECT_EQ(CellText(v, 20, 16, 44), std::string(44, '\xB1'));
  EXPECT_EQ(v.At(64, 12), before.At(64, 12));
  EXPECT_EQ(v.At(17, 12), before.At(17, 12));
}

TEST_F(WindowsTest, NestedBoxesGiveBackTheScreenExactly) {
  screen_.video = PatternScreen();
  platform::VideoMemory before = screen_.video;
  CenteredBox(screen_, 44, 7, 0x70);
  WriteAt(screen_, 2, 2, 0x70, "box A");
  platform::VideoMemory with_a = screen_.video;
  CenteredBox(screen_, 30, 12, 0x1E);  // overlaps A and both shadows
  WriteAt(screen_, 1, 1, 0x1E, "box B");

  CloseWindow(screen_);
  // Box B also covered parts of A, its text and its shadow, so closing B must bring back the
  // picture taken with A open, not the original pattern.
  EXPECT_EQ(screen_.video.cells, with_a.cells);
  CloseWindow(screen_);
  EXPECT_EQ(screen_.video.cells, before.cells);
  EXPECT_FALSE(screen_.BoxesOpen());

  CloseWindow(screen_);  // only the root: nothing happens
  EXPECT_EQ(screen_.video.cells, before.cells);
  // The root window stays in the chain, so an extra CloseWindow is harmless and there is still a
  // window for coordinates to refer to.
  EXPECT_EQ(screen_.chain.size(), 1u);
}

TEST_F(WindowsTest, FullScreenBoxHasNoShadowAndSavesOnlyScreenCells) {
  screen_.video = PatternScreen();
  platform::VideoMemory before = screen_.video;
  CenteredBox(screen_, 80, 25, 0x70);
  EXPECT_EQ(screen_.TopWindow().X, 0);
  EXPECT_EQ(screen_.TopWindow().Y, 0);
  // The shadow would need 82 by 26 cells; the saved area is cut to the screen's 80 by 25.
  EXPECT_EQ(screen_.TopWindow().Cells.size(), 80u * 25u);
  EXPECT_EQ(CellText(screen_.video, 0, 0, 80), FrameLine("\xDA", 78, '\xC4', "\xBF"));
  EXPECT_EQ(CellText(screen_.video, 0, 24, 80), FrameLine("\xC0", 78, '\xC4', "\xD9"));
  // The pattern consists of the letters A to Z, so a B1h cell could only come from a shadow.
  for (const Cell& cell : screen_.video.cells) EXPECT_NE(cell.ch, 0xB1);

  CenteredBox(screen_, 44, 7, 0x70);  // a status box over the selector
  CloseWindow(screen_);
  CloseWindow(screen_);
  EXPECT_EQ(screen_.video.cells, before.cells);
}

TEST_F(WindowsTest, WideBoxNearTheEdgeLeavesNothingBehind) {
  // Width 79 starts at column 1; its shadow would reach column 80 and 81.
  screen_.video = PatternScreen();
  platform::VideoMemory before = screen_.video;
  CenteredBox(screen_, 79, 10, 0x70);
  EXPECT_EQ(screen_.video.At(0, 8), before.At(0, 8));
  CloseWindow(screen_);
  // Compares the full screen, since a shadow cell that was drawn but not saved would remain after
  // closing.
  EXPECT_EQ(screen_.video.cells, before.cells);
}

TEST_F(WindowsTest, TheFrameIsASingleLine) {
  DrawFrame(screen_, 5, 5, 4, 3, 0x70);
  EXPECT_EQ(CellText(screen_.video, 5, 5, 4), "\xDA\xC4\xC4\xBF");
  EXPECT_EQ(CellText(screen_.video, 5, 6, 4), "\xB3  \xB3");
  EXPECT_EQ(CellText(screen_.video, 5, 7, 4), "\xC0\xC4\xC4\xD9");
}

TEST_F(WindowsTest, BoxChangesAndWritesReachTheTerminal) {
  CenteredBox(screen_, 44, 7, 0x70);
  EXPECT_TRUE(terminal_.shown_boxes_open);
  EXPECT_EQ(terminal_.shown.cells, screen_.video.cells);
  WriteAt(screen_, 11, 3, 0x70, "Einen Moment bitte");
  EXPECT_EQ(terminal_.shown.cells, screen_.video.cells);  // seen while the work runs
  // A needless update would send the same picture and pass a cell comparison, so the number of
  // updates is compared instead.
  int updates = terminal_.updates;
  WriteAt(screen_, 11, 3, 0x70, "Einen Moment bitte");  // nothing changed: no update
  EXPECT_EQ(terminal_.updates, updates);
  CloseWindow(screen_);
  EXPECT_FALSE(terminal_.shown_boxes_open);
}

// A terminal too low for the screen keeps the top box in view (the cursor's row too where
// both fit), or the cursor's row where only the page (the selector's frame fills the
// screen) is shown.
TEST_F(WindowsTest, TheTopBoxOrTheCursorRowIsInFocus) {
  screen_.SetCursor(1, 20);
  screen_.Update(platform::UpdateReason::kKeyWait);
  EXPECT_EQ(terminal_.shown_focus, (platform::FocusRows{20, 20}));
  CenteredBox(screen_, 80, 25, 0x70);
  // The box filling the screen counts as the page, so the focus stays on the cursor's row.
  EXPECT_EQ(terminal_.shown_focus, (platform::FocusRows{20, 20}));
  CenteredBox(screen_, 44, 7, 0x70);  // rows 9 to 15, and its shadow below
  // First and last row of the box with its shadow, then the cursor's row: 7 rows from row 9 end at
  // 15, and the shadow adds row 16.
  EXPECT_EQ(terminal_.shown_focus, (platform::FocusRows{9, 16, 20}));
  OpenWindow(screen_, 10, 22, 30, 6);  // reaching past the bottom row
  screen_.Update(platform::UpdateReason::kKeyWait);
  // Six rows from row 22 would end at 27; the focus is cut to the last screen row, 24.
  EXPECT_EQ(terminal_.shown_focus, (platform::FocusRows{22, 24, 20}));
  CloseWindow(screen_);
  CloseWindow(screen_);
  // Two of the three windows are closed; the full-screen box is still open, and the focus is back
  // on the cursor's row.
  EXPECT_EQ(terminal_.shown_focus, (platform::FocusRows{20, 20}));
}

TEST_F(WindowsTest, InitScreenGuardsTheBreakKeysUntilTheExitChainRuns) {
  for (bool mono : {false, true}) {
    SCOPED_TRACE(mono);
    platform::VirtualTerminal terminal;
    terminal.monochrome = mono;
    Screen screen(terminal);
    platform::ExitChain exits;
    InitScreen(screen, exits);
    EXPECT_TRUE(terminal.breaks_guarded);
    exits.Run();
    EXPECT_FALSE(terminal.breaks_guarded);
  }
}

}  // namespace
}  // namespace korvaxi
