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

class EntryListDraw : public ::testing::Test {
 protected:
  EntryListDraw() { CenteredBox(screen_, 80, 25, colours_.FrameColour, 0); }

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
  EXPECT_EQ(RowText(screen_.video, 2),
            "\xB3" + file1 + std::string(78 - file1.size(), ' ') + "\xB3");
  EXPECT_EQ(RowText(screen_.video, 4).substr(0, 21), "\xB3               [SUB]");
  for (int row : {2, 3, 4}) {
    SCOPED_TRACE(row);
    std::uint8_t want = row == 3 ? colours_.HighlightColour : colours_.TextColour;
    EXPECT_EQ(screen_.video.At(1, row).attr, want);
    EXPECT_EQ(screen_.video.At(78, row).attr, want);
    EXPECT_EQ(screen_.video.At(79, row).attr, colours_.FrameColour);
  }
  EXPECT_EQ(RowText(screen_.video, 5), "\xB3" + std::string(78, ' ') + "\xB3");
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
  EXPECT_EQ(RowText(screen_.video, 7), "\xB3" + std::string(78, ' ') + "\xB3");
}

TEST_F(EntryListDraw, LongNamesAreCutAtTheScreenEdge) {
  state_.Entries.push_back(DirEntry{std::string(100, 'n'), 0x20, 0});
  DrawEntryList(state_, screen_, colours_);
  std::string row = RowText(screen_.video, 2);
  EXPECT_EQ(row.substr(21), std::string(59, 'n'));  // over the right frame column too
}

}  // namespace
}  // namespace korvaxi
