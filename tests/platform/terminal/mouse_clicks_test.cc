#include "platform/terminal/mouse_clicks.h"

#include <gtest/gtest.h>

#include "platform/terminal/key_tables.h"
#include "platform/terminal/video_memory.h"

namespace korvaxi::platform {
namespace {

using namespace std::chrono_literals;
using Kind = InputEvent::Kind;

MouseReport Press(int column, int row, int button = 0) { return {button, true, column, row}; }

InputEvent Click(Kind kind, int row, int column) {
  InputEvent event;
  event.kind = kind;
  event.row = row;
  event.column = column;
  return event;
}

class MouseClicksTest : public ::testing::Test {
 protected:
  std::vector<InputEvent> At(std::chrono::milliseconds when, const MouseReport& report,
                             int view_top = 0, int view_rows = kScreenRows,
                             bool bottom_for_last = false) {
    return clicks_.Take(report, {view_top, view_rows, bottom_for_last},
                        MouseClicks::Clock::time_point{} + 1h + when);
  }
  MouseClicks clicks_;
};

TEST_F(MouseClicksTest, ASecondPressOnTheSameCellSoonAfterIsADoubleClick) {
  EXPECT_EQ(At(0ms, Press(10, 5)), std::vector{Click(Kind::kClick, 5, 10)});
  EXPECT_EQ(At(500ms, Press(10, 5)), std::vector{Click(Kind::kDoubleClick, 5, 10)});
  // A third press begins anew.
  EXPECT_EQ(At(600ms, Press(10, 5)), std::vector{Click(Kind::kClick, 5, 10)});
}

TEST_F(MouseClicksTest, LateOrElsewhereIsAClickOfItsOwn) {
  At(0ms, Press(10, 5));
  EXPECT_EQ(At(501ms, Press(10, 5)), std::vector{Click(Kind::kClick, 5, 10)});
  EXPECT_EQ(At(600ms, Press(11, 5)), std::vector{Click(Kind::kClick, 5, 11)});
  EXPECT_EQ(At(700ms, Press(11, 6)), std::vector{Click(Kind::kClick, 6, 11)});
  clicks_.Forget();
  EXPECT_EQ(At(800ms, Press(11, 6)), std::vector{Click(Kind::kClick, 6, 11)});
}

// The visible part may move between two presses: what counts is the screen's cell each
// one hit, not the terminal's.
TEST_F(MouseClicksTest, ADoubleClickIsTwoPressesOnTheSameScreenCell) {
  EXPECT_EQ(At(0ms, Press(30, 2), 6), std::vector{Click(Kind::kClick, 8, 30)});
  EXPECT_EQ(At(100ms, Press(30, 2), 0), std::vector{Click(Kind::kClick, 2, 30)});
  EXPECT_EQ(At(1000ms, Press(30, 8), 0), std::vector{Click(Kind::kClick, 8, 30)});
  EXPECT_EQ(At(1100ms, Press(30, 2), 6), std::vector{Click(Kind::kDoubleClick, 8, 30)});
}

TEST_F(MouseClicksTest, RowsCountFromTheVisiblePartAndOffTheScreenIsNothing) {
  EXPECT_EQ(At(0ms, Press(2, 3), 6), std::vector{Click(Kind::kClick, 9, 2)});
  EXPECT_TRUE(At(0ms, Press(2, 20), 6).empty());
  // The hint's row below the 19 rows shown holds no screen row.
  EXPECT_EQ(At(0ms, Press(2, 18), 6, 19), std::vector{Click(Kind::kClick, 24, 2)});
  EXPECT_TRUE(At(0ms, Press(2, 19), 0, 19).empty());
  // The bottom row shown in the place of the row above it is clicked where it is seen.
  EXPECT_EQ(At(0ms, Press(3, 23), 0, 24, true), std::vector{Click(Kind::kClick, 24, 3)});
  EXPECT_EQ(At(0ms, Press(2, 22), 0, 24, true), std::vector{Click(Kind::kClick, 22, 2)});
  EXPECT_TRUE(At(0ms, Press(2, 24), 0, 24, true).empty());
}

TEST_F(MouseClicksTest, TheWheelIsThreeKeysAndOtherReportsNothing) {
  const InputEvent up = InputEvent::Key(SpecialKeyCode(SpecialKey::kUp, 0));
  const InputEvent down = InputEvent::Key(SpecialKeyCode(SpecialKey::kDown, 0));
  EXPECT_EQ(At(0ms, Press(0, 0, 64)), std::vector(3, up));
  EXPECT_EQ(At(0ms, Press(0, 0, 65 | 16)), std::vector(3, down));              // with Ctrl
  EXPECT_EQ(At(0ms, Press(4, 4, 8)), std::vector{Click(Kind::kClick, 4, 4)});  // with Alt
  EXPECT_TRUE(At(0ms, Press(4, 4, 2)).empty());                                // the right button
  EXPECT_TRUE(At(0ms, Press(4, 4, 32)).empty());                               // a move
  EXPECT_TRUE(At(0ms, MouseReport{0, false, 4, 4}).empty());                   // let go
}

}  // namespace
}  // namespace korvaxi::platform
