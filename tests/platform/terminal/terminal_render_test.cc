#include "platform/terminal/terminal_render.h"

#include <gtest/gtest.h>

#include <string>

namespace korvaxi::platform {
namespace {

TEST(TerminalRenderTest, AttributesInEachColourForm) {
  struct Case {
    std::uint8_t attr;
    ColourMode mode;
    CellStyle style;
  };
  // The low four bits are the foreground, the high four the background, and red and blue swap
  // places in each. 0x1E has foreground 14 (1110b), which becomes 1011b = 11, and background 1
  // (001b), which becomes 100b = 4. With eight colours bit 3 moves into the third field and bit 7
  // is dropped.
  const Case cases[] = {
      {0x70, ColourMode::kSixteen, {0, 7, false, false}},
      {0x1E, ColourMode::kSixteen, {11, 4, false, false}},  // yellow on blue
      {0x8F, ColourMode::kSixteen, {15, 8, false, false}},  // bit 7: bright background
      {0xC4, ColourMode::kSixteen, {1, 9, false, false}},   // red on bright red
      {0x1E, ColourMode::kEight, {3, 4, true, false}},
      {0x8F, ColourMode::kEight, {7, 0, true, false}},
      {0x70, ColourMode::kMonochrome, {-1, -1, false, true}},
      {0x07, ColourMode::kMonochrome, {-1, -1, false, false}},
      {0x0F, ColourMode::kMonochrome, {-1, -1, true, false}},
      {0x7E, ColourMode::kMonochrome, {-1, -1, true, true}},
      {0xF0, ColourMode::kMonochrome, {-1, -1, false, true}},
      {0x1F, ColourMode::kMonochrome, {-1, -1, true, false}},  // dark background
      {0x2E, ColourMode::kMonochrome, {-1, -1, true, true}},   // green counts as light
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << int{c.attr} << " mode " << static_cast<int>(c.mode));
    EXPECT_EQ(StyleOf(c.attr, c.mode), c.style);
  }
}

// The selected list row must look different from the other rows in every colour form,
// with the built-in colours and with a colour file's (white on blue, yellow on green).
TEST(TerminalRenderTest, SelectedRowStandsOutInEachColourForm) {
  struct Pair {
    std::uint8_t text, highlight;
  };
  // In monochrome the second pair differs in the fourth field alone: 0x1F and 0x2E both have bit 3
  // set, so the row stands out because green counts as a light background.
  for (Pair pair : {Pair{0x70, 0x1E}, Pair{0x1F, 0x2E}}) {
    for (ColourMode mode : {ColourMode::kMonochrome, ColourMode::kEight, ColourMode::kSixteen}) {
      SCOPED_TRACE(testing::Message() << std::hex << int{pair.text} << "/" << int{pair.highlight}
                                      << " mode " << static_cast<int>(mode));
      EXPECT_NE(StyleOf(pair.text, mode), StyleOf(pair.highlight, mode));
    }
  }
}

class RenderFrameTest : public ::testing::Test {
 protected:
  RenderFrameTest() {
    strings_.clear = "[clear]";
    strings_.move = [](int row, int column) {
      return std::string("<")
          .append(std::to_string(row))
          .append(",")
          .append(std::to_string(column))
          .append(">");
    };
    // The third style field is not printed, so a difference in it cannot be seen in these strings.
    strings_.style = [](const CellStyle& s) {
      return std::string("{")
          .append(std::to_string(s.foreground))
          .append("/")
          .append(std::to_string(s.background))
          .append(s.reverse ? "r" : "")
          .append("}");
    };
  }
  RenderStrings strings_;
};

TEST_F(RenderFrameTest, FullFrameIsClearedAndDrawnRowByRow) {
  VideoMemory next;
  next.At(0, 0) = Cell{0xB3, 0x70};
  std::string out = RenderFrame(nullptr, next, 80, 25, strings_);
  // Searching backwards from position 0 matches at the start of the output or not at all. The
  // untouched cell after the line glyph is a blank in style 7/0.
  EXPECT_EQ(out.rfind("[clear]<0,0>{0/7}\xE2\x94\x82{7/0} ", 0), 0u) << out.substr(0, 40);
  EXPECT_NE(out.find("<24,0>"), std::string::npos);
  EXPECT_EQ(out.find("<25,"), std::string::npos);
  EXPECT_EQ(out.find("<1,1>"), std::string::npos);  // one move per row
}

TEST_F(RenderFrameTest, OnlyChangedCellsAreSentEachRunAfterOneMove) {
  VideoMemory shown;
  VideoMemory next = shown;
  EXPECT_EQ(RenderFrame(&shown, next, 80, 25, strings_), "");
  // At takes the column first, while the move marker prints the row first: column 10 in row 5
  // appears as <5,10>.
  for (int c = 10; c < 13; ++c) next.At(c, 5) = Cell{'a', 0x07};
  next.At(11, 5) = Cell{'b', 0x1E};
  next.At(79, 24) = Cell{0xDB, 0x07};
  // A style is sent where it differs from the one before it. The last cell still has 7/0, so its
  // move is followed by the glyph alone.
  EXPECT_EQ(RenderFrame(&shown, next, 80, 25, strings_),
            "<5,10>{7/0}a{11/4}b{7/0}a<24,79>\xE2\x96\x88");
}

TEST_F(RenderFrameTest, SmallTerminalGetsWhatFitsAndTheHint) {
  VideoMemory next;
  for (auto& cell : next.cells) cell = Cell{'x', 0x07};
  std::string out = RenderFrame(nullptr, next, 10, 5, strings_);
  EXPECT_NE(out.find("<3,0>xxxxxxxxxx<4,0>{-1/-1r}Bitte das {-1/-1}"), std::string::npos) << out;
  EXPECT_EQ(out.find("<4,0>x"), std::string::npos);
  EXPECT_EQ(out.find("xxxxxxxxxxx"), std::string::npos);

  // Wide enough for 80 columns, one row short: the hint takes the last row, cut by glyphs.
  out = RenderFrame(nullptr, next, 41, 25, strings_);
  EXPECT_NE(out.find("<24,0>{-1/-1r}Bitte das Terminal auf 80 x 25 vergr\xC3\xB6\xC3\x9F"
                     "ern{-1/-1}"),
            std::string::npos)
      << out;
  // The hint in German and English where the row holds it whole.
  out = RenderFrame(nullptr, next, 79, 24, strings_);
  EXPECT_NE(out.find("<23,0>{-1/-1r}Bitte das Terminal auf 80 x 25 vergr\xC3\xB6\xC3\x9F"
                     "ern / Please enlarge to 80 x 25{-1/-1}"),
            std::string::npos)
      << out;
  // 80 x 24 shows the page but its bottom row, and no hint.
  out = RenderFrame(nullptr, next, 80, 24, strings_);
  EXPECT_NE(out.find("<23,0>" + std::string(80, 'x')), std::string::npos) << out;
  EXPECT_EQ(out.find("Bitte"), std::string::npos) << out;
  out = RenderFrame(nullptr, next, 38, 25, strings_);
  EXPECT_NE(out.find("auf 80 x 25 vergr\xC3\xB6\xC3\x9F{-1/-1}"), std::string::npos) << out;

  // Changes outside the visible part send nothing.
  VideoMemory shown = next;
  next.At(50, 2).ch = 'y';
  next.At(5, 22).ch = 'y';
  EXPECT_EQ(RenderFrame(&shown, next, 40, 20, strings_), "");
}

// Where writing the bottom-right cell would scroll the terminal, it is written with the
// margins off, or left of its place and pushed there by inserting its neighbour, or not
// at all; the same for the hint's last glyph on a terminal narrower than the hint.
TEST_F(RenderFrameTest, BottomRightCellNeverScrollsTheTerminal) {
  strings_.margins_off = "[am-]";
  strings_.margins_on = "[am+]";
  strings_.insert_before = "[ins]";
  strings_.insert_after = "[/ins]";
  VideoMemory shown;
  VideoMemory next = shown;
  next.At(78, 24) = Cell{'y', 0x07};
  next.At(79, 24) = Cell{'z', 0x70};
  VideoMemory hint;
  for (auto& cell : hint.cells) cell = Cell{'x', 0x07};
  struct Case {
    CornerWrite corner;
    std::string cells, hint;
  };
  const Case cases[] = {
      {CornerWrite::kDirect, "<24,78>{7/0}y{0/7}z", "{-1/-1r}Bitte{-1/-1}"},
      {CornerWrite::kMarginsOff, "<24,78>{7/0}y{0/7}[am-]z[am+]", "{-1/-1r}Bitt[am-]e[am+]{-1/-1}"},
      {CornerWrite::kInsert, "<24,78>{0/7}z<24,78>{7/0}[ins]y[/ins]",
       "{-1/-1r}Bite<4,3>[ins]t[/ins]{-1/-1}"},
      {CornerWrite::kLeave, "<24,78>{7/0}y", "{-1/-1r}Bitt{-1/-1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.corner));
    strings_.corner = c.corner;
    EXPECT_EQ(RenderFrame(&shown, next, 80, 25, strings_), c.cells);
    // Not the terminal's corner: written as any cell.
    EXPECT_EQ(RenderFrame(&shown, next, 80, 26, strings_), "<24,78>{7/0}y{0/7}z");
    std::string out = RenderFrame(nullptr, hint, 5, 5, strings_);
    EXPECT_EQ(out.substr(out.find("<4,0>") + 5), c.hint);
  }
}

}  // namespace
}  // namespace korvaxi::platform
