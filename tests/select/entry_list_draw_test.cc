#include <gtest/gtest.h>

#include <string>

#include "select/file_selector.h"
#include "support/virtual_terminal.h"

namespace korvaxi {
namespace {

std::string RowText(const platform::VideoMemory& video, int row) {
  std::string text;
  for (int column = 0; column < platform::kScreenColumns; ++column) {
    text += static_cast<char>(video.At(column, row).ch);
  }
  return text;
}

// A list row: `inside` between the frame's two lines, padded to the row's 78 columns
// (built piece by piece: GCC 12 warns falsely of overlapping copies in "lit" + string).
std::string FramedRow(const std::string& inside) {
  std::string row = "\xB3";
  row += inside;
  row.append(78 - inside.size(), ' ');
  row += "\xB3";
  return row;
}

class EntryListDraw : public ::testing::Test {
 protected:
  EntryListDraw() { CenteredBox(screen_, 80, 25, colours_.FrameColour); }

  // Adds to the entries already there, so a test that wants a new count clears them first.
  void Fill(std::size_t count) {
    for (std::size_t k = 1; k <= count; ++k) {
      state_.Entries.push_back(DirEntry{"FILE" + std::to_string(k), 0x20, k});
    }
  }
  std::uint8_t Marker(int row) const { return screen_.video.At(1, row).ch; }

  platform::VirtualTerminal terminal_;
  Screen screen_{terminal_};
  DialogColours colours_;
  SelectorState state_{21};  // the dialog's list height
};

TEST_F(EntryListDraw, LinesArePaddedToTheFrameAndHighlighted) {
  Fill(2);
  state_.Entries.push_back(DirEntry{"SUB", 0x10, 0});
  state_.CurrentIndex = 2;
  DrawEntryList(state_, screen_, colours_);
  std::string file1 = std::string(" ").append(EntryText(state_.Entries[0]));
  EXPECT_EQ(RowText(screen_.video, 2), FramedRow(file1));
  EXPECT_EQ(RowText(screen_.video, 4).substr(0, 21), "\xB3               [SUB]");
  for (int row : {2, 3, 4}) {
    SCOPED_TRACE(row);
    std::uint8_t want = row == 3 ? colours_.HighlightColour : colours_.TextColour;
    EXPECT_EQ(screen_.video.At(1, row).attr, want);
    EXPECT_EQ(screen_.video.At(78, row).attr, want);
    EXPECT_EQ(screen_.video.At(79, row).attr, colours_.FrameColour);
  }
  EXPECT_EQ(RowText(screen_.video, 5), FramedRow(""));
}

TEST_F(EntryListDraw, ScrollMarkersAtTwentyOneAndTwentyTwoEntries) {
  Fill(21);
  DrawEntryList(state_, screen_, colours_);
  EXPECT_EQ(Marker(2), ' ');
  EXPECT_EQ(Marker(22), ' ');

  state_.Entries.clear();
  Fill(22);
  DrawEntryList(state_, screen_, colours_);
  EXPECT_EQ(Marker(2), ' ');
  EXPECT_EQ(Marker(22), 0x1F);

  // These keys go from entry 1 to entry 22, one more than the 21 rows can show. The list scrolls
  // by one, so the up marker appears and the down marker goes.
  for (int k = 0; k < 21; ++k) HandleSelectorKey(state_, MakeKeyPress(kKeyDown));
  ASSERT_EQ(state_.TopIndex, 2u);
  DrawEntryList(state_, screen_, colours_);
  EXPECT_EQ(Marker(2), 0x1E);
  EXPECT_EQ(Marker(22), ' ');
  EXPECT_EQ(screen_.video.At(1, 22).attr, colours_.HighlightColour);
}

TEST_F(EntryListDraw, DrawsAsManyRowsAsTheListHas) {
  SelectorState five(5);
  for (std::size_t k = 1; k <= 8; ++k) five.Entries.push_back(DirEntry{"F", 0x20, k});
  DrawEntryList(five, screen_, colours_);
  EXPECT_EQ(Marker(6), 0x1F);
  EXPECT_EQ(RowText(screen_.video, 7), FramedRow(""));
}

TEST_F(EntryListDraw, LongNamesAreCutAtTheScreenEdge) {
  state_.Entries.push_back(DirEntry{std::string(100, 'n'), 0x20, 0});
  DrawEntryList(state_, screen_, colours_);
  std::string row = RowText(screen_.video, 2);
  // The name starts after the frame, a space and 19 characters of size and flags, at column 21,
  // which leaves 80 - 21 = 59 characters.
  EXPECT_EQ(row.substr(21), std::string(59, 'n'));  // over the right frame column too
}

// Where the terminal shows Unicode, a name shows as the host spells it: a wide character
// across two cells, marks with their letter, what DOS names lack as it is; the columns
// after it and the right frame where they are. Elsewhere every cell as before.
TEST_F(EntryListDraw, NamesShowAsTheHostSpellsThemWhereTheTerminalCan) {
  state_.Entries.push_back(DirEntry{"\xFE\xFE.txt", 0x20, 1, "\xE6\x97\xA5\xE6\x9C\xAC.txt"});
  state_.Entries.push_back(DirEntry{"x\xFEy?", 0x20, 2, "x\xCC\x81y?"});
  state_.Entries.push_back(DirEntry{"what\xFE.txt", 0x20, 3, "what?.txt"});
  state_.Entries.push_back(DirEntry{"\xFE\xFE", 0x10, 0, "\xE4\xB8\xAD\xE6\x96\x87"});
  DrawEntryList(state_, screen_, colours_);
  EXPECT_EQ(RowText(screen_.video, 2).substr(21, 6), "\xFE\xFE.txt");
  EXPECT_EQ(RowText(screen_.video, 4).substr(21, 9), "what\xFE.txt");
  EXPECT_EQ(screen_.video.At(21, 2).text[0], 0u);

  state_.ShownNames = true;
  DrawEntryList(state_, screen_, colours_);
  const platform::VideoMemory& v = screen_.video;
  EXPECT_EQ(v.At(21, 2).text[0], U'\u65E5');
  EXPECT_TRUE(v.At(21, 2).wide);
  EXPECT_EQ(v.At(22, 2).text[0], platform::kRightHalf);
  EXPECT_EQ(v.At(23, 2).text[0], U'\u672C');
  EXPECT_EQ(RowText(v, 2).substr(21, 9), "\xFE \xFE .txt ");
  EXPECT_EQ(v.At(21, 3).text, (std::array<char32_t, 4>{U'x', 0x0301, 0, 0}));
  EXPECT_EQ(RowText(v, 3).substr(21, 4), "xy? ");
  EXPECT_EQ(RowText(v, 4).substr(21, 10), "what?.txt ");
  EXPECT_EQ(v.At(4, 4).text[0], 0u);  // a name that code page 437 holds: bytes only
  EXPECT_EQ(RowText(v, 5).substr(16, 6), "[\xFE \xFE ]");
  EXPECT_EQ(v.At(17, 5).text[0], U'\u4E2D');
  for (int row = 2; row <= 5; ++row) {
    SCOPED_TRACE(row);
    std::uint8_t attr = row == 2 ? colours_.HighlightColour : colours_.TextColour;
    EXPECT_EQ(v.At(78, row), (platform::Cell{' ', attr}));
    EXPECT_EQ(v.At(79, row).ch, 0xB3);
  }
}

// A name longer than the row is cut at the screen's edge as today, a wide character that
// would stand half past it left out.
TEST_F(EntryListDraw, AWideCharacterNeverStandsHalfPastTheEdge) {
  std::string host = "ab", listed = "ab";
  for (int k = 0; k < 40; ++k) host += "\xE6\x97\xA5";
  listed.append(40, '\xFE');
  state_.Entries.push_back(DirEntry{listed, 0x20, 1, host});
  state_.ShownNames = true;
  DrawEntryList(state_, screen_, colours_);
  // The name begins in column 21: ab, then characters at 23, 25, ... 77; 79 would be half.
  EXPECT_EQ(screen_.video.At(77, 2).text[0], U'\u65E5');
  EXPECT_EQ(screen_.video.At(78, 2).text[0], platform::kRightHalf);
  EXPECT_EQ(screen_.video.At(79, 2), (platform::Cell{' ', colours_.HighlightColour}));
}

TEST_F(EntryListDraw, AMarkedNameKeepsItsStarBeforeTheName) {
  DirEntry entry{"\xFE\xFE.txt", 0x20, 1, "\xE6\x97\xA5\xE6\x9C\xAC.txt"};
  state_.Entries.push_back(entry);
  state_.Marks.push_back(MarkedEntry{"", "", entry});
  state_.ShownNames = true;
  DrawEntryList(state_, screen_, colours_);
  EXPECT_EQ(RowText(screen_.video, 2).substr(16, 5), "...A*");
  EXPECT_EQ(screen_.video.At(21, 2).text[0], U'\u65E5');
  EXPECT_EQ(screen_.video.At(21, 2).attr, screen_.video.At(20, 2).attr);
}

}  // namespace
}  // namespace korvaxi
