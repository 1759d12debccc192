/*
 * Draws the busy, progress and error boxes on a virtual screen and compares single cells, colours
 * and positions. ShowBusy opens a box with an empty track, ShowProgress fills that track, and
 * CloseWindow takes the box away again, so a progress call needs a busy box opened before it.
 * ShowError does the whole round itself: it opens its box, waits for a key and restores the
 * screen, which is why its picture is examined from inside the key wait.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "screen/screen.h"
#include "screen_test_util.h"
#include "support/virtual_terminal.h"

namespace korvaxi {
namespace {

using testing::CellText;
using testing::PatternScreen;

class StatusBoxesTest : public ::testing::Test {
 protected:
  platform::VirtualTerminal terminal_;
  Screen screen_{terminal_};
  DialogColours colours_{0x17, 0x4E, 0x2A, 0x1E};  // distinct, so each use shows
};

TEST_F(StatusBoxesTest, BusyBoxTitleAndTrack) {
  struct Case {
    std::string title, shown;
    int column;  // screen column
  };
  // The columns within the box fit (43 - length) / 2 in whole numbers, the three dots included:
  // lengths 20 and 21 both give 11, length 5 gives 19. An empty title is replaced by the default
  // text.
  const Case cases[] = {
      {"", "one moment please...", 18 + 11},
      {"Datei wird kodiert", "Datei wird kodiert...", 18 + 11},
      {"ab", "ab...", 18 + 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ShowBusy(screen_, colours_, c.title);
    EXPECT_EQ(screen_.TopWindow().X, 18);
    EXPECT_EQ(screen_.TopWindow().Y, 9);
    EXPECT_EQ(screen_.video.At(18, 9).attr, colours_.FrameColour);
    EXPECT_EQ(CellText(screen_.video, c.column, 11, c.shown.size()), c.shown);
    EXPECT_EQ(screen_.video.At(c.column, 11).attr, colours_.TextColour);
    EXPECT_EQ(screen_.video.At(c.column - 1, 11).ch, ' ');
    EXPECT_EQ(CellText(screen_.video, 20, 13, 40), std::string(40, '\xB0'));
    EXPECT_EQ(screen_.video.At(20, 13).attr, colours_.TextColour);
    // The track covers columns 20 to 59; a blank here shows that it is not longer than 40 cells.
    EXPECT_EQ(screen_.video.At(60, 13).ch, ' ');
    CloseWindow(screen_);
  }
}

TEST_F(StatusBoxesTest, ProgressFillsTheTrackInProportion) {
  constexpr std::uint64_t kGiB = 1ull << 30;
  struct Case {
    std::uint64_t done, total;
    int filled;
  };
  // Filled cells are 40 * done / total rounded down, with `done` capped at `total` and a zero
  // total giving an empty track. So 1 of 3 gives 13 (13.33), and one below the maximum gives 39,
  // not 40. In the last case done * 40 falls 15 short of `total`, hence 0. Multiplying by 40 in 64
  // bits would overflow for the second last case.
  const Case cases[] = {
      {0, 1000, 0},
      {500, 1000, 20},
      {1, 3, 13},
      {1000, 1000, 40},
      {1500, 1000, 40},
      {77, 0, 0},
      {5 * kGiB, 6 * kGiB, 33},  // past 4 GiB
      {~0ull - 1, ~0ull, 39},    // no overflow at the top of the range
      {(~0ull) / 40, ~0ull, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
    ShowBusy(screen_, colours_, "Datei wird kodiert");
    ShowProgress(screen_, colours_, c.done, c.total);
    for (int i = 0; i < 40; ++i) {
      const platform::Cell& cell = screen_.video.At(20 + i, 13);
      if (i < c.filled) {
        ASSERT_EQ(cell, (platform::Cell{0xB2, colours_.BarColour})) << i;
      } else {
        ASSERT_EQ(cell, (platform::Cell{0xB0, colours_.TextColour})) << i;
      }
    }
    EXPECT_EQ(terminal_.shown.cells, screen_.video.cells);
    CloseWindow(screen_);
  }
}

TEST_F(StatusBoxesTest, ProgressDrawsAgainFromTheStart) {
  ShowBusy(screen_, colours_, "x");
  ShowProgress(screen_, colours_, 1, 2);
  ShowProgress(screen_, colours_, 3, 4);
  // Three quarters of 40 is 30: the second call replaces the first one's 20 cells instead of
  // adding to them.
  EXPECT_EQ(CellText(screen_.video, 20, 13, 40), std::string(30, '\xB2') + std::string(10, '\xB0'));
}

TEST_F(StatusBoxesTest, ErrorBoxPlacementAndTexts) {
  struct Case {
    ErrorCode code;
    int number;
    std::string message;
    int width, column;
  };
  // Each width is the message length plus 4, and the column is (81 - width) / 2 rounded down: 37
  // characters give width 41 and column 20. The error numbers have gaps, so a code cannot serve as
  // an index into kErrorTexts.
  const Case cases[] = {
      {ErrorCode::kIniUnreadable, 1, "INI-Datei konnte nicht gelesen werden", 41, 20},
      {ErrorCode::kBadSourceDir, 3, "fehlerhafte SOURCEDIR-Angabe", 32, 24},
      {ErrorCode::kBadAutoexecDir, 4, "fehlerhafte AUTOEXEDIR-Angabe", 33, 24},
      {ErrorCode::kPartNotCreated, 5, "Fehler beim Erstellen der Nachricht", 39, 21},
      {ErrorCode::kFileUnreadable, 6, "Fehler beim Lesen der Datei", 31, 25},
      {ErrorCode::kUnknownCommand, 8, "unbekanntes Kommando in INI-Datei", 37, 22},
  };
  // Every row of the table, in its order, and nothing else.
  ASSERT_EQ(std::size(kErrorTexts), std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.number);
    EXPECT_EQ(kErrorTexts[k].code, c.code);
    EXPECT_EQ(static_cast<int>(c.code), c.number);
    EXPECT_EQ(ErrorMessage(c.code), c.message);
    screen_.video = PatternScreen();
    platform::VideoMemory before = screen_.video;
    terminal_.keys = {0x1E61};
    bool looked = false;
    // ShowError returns only after the box is gone, so the box can be seen only during its key
    // wait. `looked` proves that the callback ran; without it, the checks inside could be skipped
    // unnoticed.
    terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) {
      looked = true;
      const auto& v = t.shown;
      EXPECT_EQ(v.At(c.column, 9), (platform::Cell{0xDA, colours_.FrameColour}));
      EXPECT_EQ(v.At(c.column + c.width - 1, 9).ch, 0xBF);
      EXPECT_EQ(v.At(c.column, 14).ch, 0xC0);  // 6 rows high
      EXPECT_EQ(v.At(c.column + c.width, 10).ch, 0xB1);
      EXPECT_EQ(CellText(v, c.column + 2, 11, 23), "Es trat ein Fehler auf:");
      EXPECT_EQ(CellText(v, c.column + 2, 12, c.message.size()), c.message);
      EXPECT_EQ(v.At(c.column + 2, 12).attr, colours_.TextColour);
    };
    ShowError(screen_, colours_, c.code);
    EXPECT_TRUE(looked);
    // The key that closes the box is consumed and does not reach a later reader.
    EXPECT_TRUE(terminal_.keys.empty());
    EXPECT_EQ(screen_.video.cells, before.cells);
    EXPECT_FALSE(screen_.BoxesOpen());
  }
  EXPECT_EQ(ErrorMessage(ErrorCode::kNone), "");
}

TEST_F(StatusBoxesTest, ErrorBoxEndsAtTheEndOfInput) {
  terminal_.interactive = false;  // no keys at all: the box still closes
  ShowError(screen_, colours_, ErrorCode::kFileUnreadable);
  EXPECT_FALSE(screen_.BoxesOpen());
}

}  // namespace
}  // namespace korvaxi
