/*
 * Drives the file dialog's list through its key, click, paste and name search handlers and checks
 * three results: the action returned, the highlight and the first shown row. Each test builds a
 * SelectorState, places CurrentIndex and sometimes TopIndex by hand, sends input and reads the
 * same state back. Both indexes count from 1 while the Entries vector counts from 0, so entry k is
 * Entries[k - 1]. In the tables of steps the state carries over from one row to the next, so the
 * order of those rows matters; the tables of cases put the highlight back or leave it where it
 * was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "select/file_selector.h"

namespace korvaxi {
namespace {

// With 21 rows the shown entries are TopIndex to TopIndex + 20, which is where the many
// differences of 20 in the expected values come from.
constexpr std::size_t kRows = 21;  // the dialog's list height

// Entry k is a plain file (attribute 20h) named after 1000 + k with size k, so a name tells its
// position: "1025" occurs in a list of 30 only in entry 25.
SelectorState ListOf(std::size_t count) {
  SelectorState state(kRows);
  for (std::size_t k = 1; k <= count; ++k) {
    state.Entries.push_back(DirEntry{std::string("F").append(std::to_string(1000 + k)), 0x20, k});
  }
  return state;
}

// Drops the returned action; tests that care for it call HandleSelectorKey themselves.
std::size_t Press(SelectorState& state, std::uint16_t code) {
  HandleSelectorKey(state, MakeKeyPress(code));
  return state.CurrentIndex;
}

// A page is 20 entries, one less than the rows shown, and moves are cut off at the ends of the
// list: 25 goes up to 5, 15 stops at 1, and 21 goes down to 30 instead of 41.
TEST(SelectorKeys, CursorKeysMoveWithinTheList) {
  struct Case {
    std::size_t from;
    std::uint16_t code;
    std::size_t to;
  } cases[] = {
      {1, kKeyUp, 1},        {5, kKeyUp, 4},     {30, kKeyDown, 30}, {5, kKeyDown, 6},
      {1, kKeyPgDn, 21},     {21, kKeyPgDn, 30}, {15, kKeyPgUp, 1},  {20, kKeyPgUp, 1},
      {21, kKeyPgUp, 1},     {25, kKeyPgUp, 5},  {17, kKeyHome, 1},  {3, kKeyEnd, 30},
      {7, 0x3B00 /*F1*/, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << std::hex << c.code);
    SelectorState state = ListOf(30);
    state.CurrentIndex = c.from;
    // Puts a highlight beyond the first 21 entries on the last shown row, as scrolling down would:
    // 25 gives top 5 and 30 gives top 10. The highlight is thus visible before the key arrives.
    state.TopIndex = c.from > 21 ? c.from - 20 : 1;
    EXPECT_EQ(Press(state, c.code), c.to);
  }
}

// A click highlights the entry on its row, a double click enters it; rows without an
// entry, the column header and the key help change nothing.
TEST(SelectorKeys, MouseClicksOnListRows) {
  // The column stays fixed because the cases differ by row alone.
  auto click = [](bool double_click, int row) {
    platform::InputEvent event;
    event.kind = double_click ? platform::InputEvent::Kind::kDoubleClick
                              : platform::InputEvent::Kind::kClick;
    event.row = row;
    event.column = 30;
    return event;
  };
  // List rows start at screen row 2, so a click reaches entry top + row - 2: from top 5, row 22 is
  // entry 25 and row 4 is entry 7. Row 18 of a list of three would be entry 17, which does not
  // exist, so even a double click there gives kStay.
  struct Case {
    std::size_t count, top;
    platform::InputEvent click;
    std::size_t to;
    SelectorAction action;
  } cases[] = {
      {30, 1, click(false, 2), 1, SelectorAction::kStay},
      {30, 5, click(false, 22), 25, SelectorAction::kStay},
      {30, 5, click(true, 4), 7, SelectorAction::kEnter},
      {3, 1, click(false, 18), 2, SelectorAction::kStay},  // below the last entry
      {3, 1, click(true, 18), 2, SelectorAction::kStay},
      {30, 1, click(false, 1), 2, SelectorAction::kStay},  // the column header
      {30, 1, click(true, 23), 2, SelectorAction::kStay},  // the key help
      {0, 1, click(true, 2), 1, SelectorAction::kStay},    // an empty list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " from " << c.top << " row " << c.click.row);
    SelectorState state = ListOf(c.count);
    state.TopIndex = c.top;
    // The highlight starts on the second shown row (top 1 gives 2, top 5 gives 6). A click that
    // must change nothing can then be told from one that lands on the first row.
    state.CurrentIndex = c.count == 0 ? 1 : 2 + c.top - 1;
    if (c.count < 2) state.CurrentIndex = 1;
    EXPECT_EQ(HandleSelectorEvent(state, c.click), c.action);
    EXPECT_EQ(state.CurrentIndex, c.to);
    // The clicked entry is already visible, so a click has no reason to scroll.
    EXPECT_EQ(state.TopIndex, c.top);
  }
}

// Pasted text moves nothing: the dialog looks whether it names files dropped on it.
TEST(SelectorKeys, PastedTextMovesNothingAndGoesToTheDialog) {
  SelectorState state = ListOf(30);
  // Values away from the initial 1 would reveal a reset of the list as well as a move.
  state.CurrentIndex = 12;
  state.TopIndex = 5;
  platform::InputEvent paste;
  paste.kind = platform::InputEvent::Kind::kPaste;
  // Taken as a typed key, the first letter would start a letter search, and with names that all
  // begin with F it would run on to the last entry.
  paste.text = "telefon\r\n";
  EXPECT_EQ(HandleSelectorEvent(state, paste), SelectorAction::kPaste);
  EXPECT_EQ(state.CurrentIndex, 12u);
  EXPECT_EQ(state.TopIndex, 5u);
}

TEST(SelectorKeys, TheHighlightStaysVisible) {
  SelectorState state = ListOf(30);
  // Twenty steps from entry 1 reach entry 21, the last shown row, so the list need not scroll yet;
  // the next step does it.
  for (int k = 0; k < 20; ++k) Press(state, kKeyDown);
  EXPECT_EQ(state.CurrentIndex, 21u);
  EXPECT_EQ(state.TopIndex, 1u);
  Press(state, kKeyDown);
  EXPECT_EQ(state.TopIndex, 2u);
  // End shows the last full page: entry 30 on the bottom row makes 30 - 20 = 10 the first row.
  Press(state, kKeyEnd);
  EXPECT_EQ(state.TopIndex, 10u);
  Press(state, kKeyPgUp);  // entry 10: still on the first shown row
  EXPECT_EQ(state.TopIndex, 10u);
  // Entry 9 lies just above the first shown row, so the list scrolls by that one entry.
  Press(state, kKeyUp);
  EXPECT_EQ(state.TopIndex, 9u);
  Press(state, kKeyHome);
  EXPECT_EQ(state.TopIndex, 1u);
}

// The page follows the row count given to the constructor, not a fixed 21: with 5 rows, entry 6
// needs top 2 and entry 30 needs top 26. The equal names do no harm, since cursor keys do not look
// at them.
TEST(SelectorKeys, AShorterListKeepsTheHighlightWithinItsRows) {
  SelectorState state(5);
  for (std::size_t k = 1; k <= 30; ++k) state.Entries.push_back(DirEntry{"F", 0x20, k});
  for (int k = 0; k < 5; ++k) Press(state, kKeyDown);
  EXPECT_EQ(state.CurrentIndex, 6u);
  EXPECT_EQ(state.TopIndex, 2u);
  Press(state, kKeyEnd);
  EXPECT_EQ(state.TopIndex, 26u);
}

// Cut to 16 bits, 70000 would become 4464. Page Up from the end lands on the first shown row,
// 69980, so the Up after it must scroll too.
TEST(SelectorKeys, IndexesReachBeyondSixteenBits) {
  SelectorState state = ListOf(70000);
  EXPECT_EQ(Press(state, kKeyEnd), 70000u);
  EXPECT_EQ(state.TopIndex, 69980u);
  EXPECT_EQ(Press(state, kKeyPgUp), 69980u);
  EXPECT_EQ(Press(state, kKeyUp), 69979u);
  EXPECT_EQ(state.TopIndex, 69979u);
}

// The highlight rests at 1 even when there is no entry 1, so whoever reads Entries[CurrentIndex -
// 1] must first check for an empty list.
TEST(SelectorKeys, EmptyListKeepsEntryOneAndEnterChoosesNothing) {
  for (std::uint16_t code :
       {kKeyDown, kKeyPgDn, kKeyEnd, kKeyUp, kKeyPgUp, kKeyHome, std::uint16_t{0x1E61} /* a */}) {
    SCOPED_TRACE(code);
    // A new state for each key, so that a later key cannot hide what an earlier one did.
    SelectorState state(kRows);
    EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(code)), SelectorAction::kStay);
    EXPECT_EQ(state.CurrentIndex, 1u);
    EXPECT_EQ(state.TopIndex, 1u);
  }
  // Enter needs an entry, while Esc and the drive key work without one.
  SelectorState state(kRows);
  EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(kKeyEnter)), SelectorAction::kStay);
  EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(kKeyEsc)), SelectorAction::kEscape);
  EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(0x2000)), SelectorAction::kChangeDrive);
}

TEST(SelectorKeys, ActionsOfEnterEscAndOtherKeys) {
  SelectorState state = ListOf(3);
  EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(kKeyEnter)), SelectorAction::kEnter);
  EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(kKeyEsc)), SelectorAction::kEscape);
  EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(kKeyDown)), SelectorAction::kStay);
  // This code and the next share the high byte 20h; the low byte, the character, decides between
  // the drive change and the attached files.
  EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(0x2000)), SelectorAction::kChangeDrive);
  EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(0x2004)), SelectorAction::kAttached);
}

TEST(SelectorKeys, DialogKeysAndTheirSecondKeys) {
  SelectorState state = ListOf(3);
  state.Entries.clear();  // a directory first, then two files
  // Attribute 10h makes a directory and 20h a file; Right, Insert and the letter search tell
  // entries apart by it.
  for (std::uint8_t attr : {0x10, 0x20, 0x20}) state.Entries.push_back(DirEntry{"F", attr, 0});
  // On a file, so that Right answers kStay in the table. All cases share this state, and the
  // checks in the loop confirm that none of them moves it.
  state.CurrentIndex = 2;
  struct Case {
    std::uint16_t code;
    SelectorAction action;
  } cases[] = {
      {kKeyF1, SelectorAction::kHelp},           {0x353F /* ? */, SelectorAction::kHelp},
      {kKeyF2, SelectorAction::kAttached},       {kKeyCtrlD, SelectorAction::kAttached},
      {kKeyF10, SelectorAction::kLeaveUnsent},   {kKeyCtrlX, SelectorAction::kLeaveUnsent},
      {kKeyTab, SelectorAction::kLastPlace},     {kKeyBackspace, SelectorAction::kParent},
      {kKeyLeft, SelectorAction::kParent},       {0x4BE0 /* grey Left */, SelectorAction::kParent},
      {0x352F /* / */, SelectorAction::kSearch}, {kKeyRight, SelectorAction::kStay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(c.code)), c.action);
    EXPECT_EQ(state.CurrentIndex, 2u);
    EXPECT_EQ(state.TopIndex, 1u);
  }
  // Right enters a directory as Enter does; on a file (above) or an empty list it only
  // redraws.
  state.CurrentIndex = 1;
  EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(kKeyRight)), SelectorAction::kEnter);
  SelectorState empty(kRows);
  EXPECT_EQ(HandleSelectorKey(empty, MakeKeyPress(kKeyRight)), SelectorAction::kStay);
}

// Every key that the dialog gives no meaning leaves the list as it is and asks only for
// the redraw; an Alt+letter asks for its drive, which may be none.
TEST(SelectorKeys, EveryUnnamedKeyChangesNothingButTheRedraw) {
  const std::uint16_t named[] = {kKeyUp,    kKeyDown, kKeyPgUp, kKeyPgDn,      kKeyHome,  kKeyEnd,
                                 kKeyEnter, kKeyEsc,  kKeyF1,   kKeyF2,        kKeyF10,   kKeyCtrlD,
                                 kKeyCtrlX, kKeyTab,  kKeyLeft, kKeyBackspace, kKeyRight, kKeyIns};
  int unnamed = 0;
  // The counter is wider than the codes: a 16-bit one would wrap from FFFFh to 0 and the loop
  // would not end.
  for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
    KeyPress key = MakeKeyPress(static_cast<std::uint16_t>(code));
    // Digits and letters start the letter search and may move the highlight, so they are left out
    // whatever their scan code.
    bool search = (key.UpperChar >= '0' && key.UpperChar <= '9') ||
                  (key.UpperChar >= 'A' && key.UpperChar <= 'Z');
    // The named keys are compared by key.Code rather than by the loop's code, because a second
    // form of a key, such as 4BE0h for Left, acts like the key it stands for.
    if (search || key.Char == '?' || key.Char == '/' || key.Char == ' ' ||
        std::find(std::begin(named), std::end(named), key.Code) != std::end(named))
      continue;
    ++unnamed;
    SelectorState state = ListOf(30);
    // In the middle of the list a move in either direction would show; at entry 1 an Up or Home
    // would not.
    state.CurrentIndex = 12;
    state.TopIndex = 5;
    SelectorAction expected =
        AltKeyDrive(key.Code) != 0 ? SelectorAction::kChangeDrive : SelectorAction::kStay;
    // ASSERT ends the test at the first wrong code instead of reporting tens of thousands of them.
    ASSERT_EQ(HandleSelectorKey(state, key), expected) << std::hex << code;
    ASSERT_EQ(state.CurrentIndex, 12u) << std::hex << code;
    ASSERT_EQ(state.TopIndex, 5u) << std::hex << code;
  }
  // Guards against a filter that skips nearly everything and lets the loop pass without checking
  // much.
  EXPECT_GT(unnamed, 40000);
}

// Insert and Space mark the highlighted file and move down; again takes the mark away. A
// directory is never marked, and a mark belongs to its file in its directory.
TEST(SelectorKeys, InsertAndSpaceMarkFilesInTheOrderMarked) {
  SelectorState state(kRows);
  state.Entries.push_back(DirEntry{"SUB", 0x10, 0});
  // Counting from 2 makes name, size and list position agree: F1004 is entry 4 with size 4.
  for (std::size_t k = 2; k <= 5; ++k) {
    state.Entries.push_back(DirEntry{"F" + std::to_string(1000 + k), 0x20, k});
  }
  state.Directory = "C:\\FILES\\";
  constexpr std::uint16_t kSpace = 0x3920;
  // The steps build on each other from entry 1. A new mark goes to the end of Marks, not to its
  // place in the list: F1003, marked last, follows F1005.
  struct Step {
    std::uint16_t code;
    std::size_t to;
    std::vector<std::string> marked;
  } steps[] = {
      {kKeyIns, 2, {}},                           // on the directory: only the move
      {kSpace, 3, {"F1002"}},                     //
      {kKeyDown, 4, {"F1002"}},                   //
      {kKeyIns, 5, {"F1002", "F1004"}},           //
      {kKeyIns, 5, {"F1002", "F1004", "F1005"}},  // the last entry: the highlight stays
      {kKeyHome, 1, {"F1002", "F1004", "F1005"}},
      {kKeyDown, 2, {"F1002", "F1004", "F1005"}},
      {kSpace, 3, {"F1004", "F1005"}},  // again: no longer marked
      {kSpace, 4, {"F1004", "F1005", "F1003"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << step.code << " to " << std::dec << step.to);
    EXPECT_EQ(HandleSelectorKey(state, MakeKeyPress(step.code)), SelectorAction::kStay);
    EXPECT_EQ(state.CurrentIndex, step.to);
    std::vector<std::string> marked;
    for (const MarkedEntry& mark : state.Marks) marked.push_back(mark.Entry.Name);
    EXPECT_EQ(marked, step.marked);
  }
  // The sizes of F1004, F1005 and F1003, 12 in all; the unmarked F1002 no longer counts.
  EXPECT_EQ(MarkedSize(state), 4u + 5u + 3u);
  // Entries[1] is F1002, whose mark the second Space took away; Entries[2] is F1003.
  EXPECT_FALSE(IsMarked(state, state.Entries[1]));
  EXPECT_TRUE(IsMarked(state, state.Entries[2]));
  // Another directory with a file of the same name: not that one.
  state.Directory = "C:\\OTHER\\";
  EXPECT_FALSE(IsMarked(state, state.Entries[2]));
  state.Directory = "C:\\FILES\\";
  // Where the host names are known, the very host file counts.
  SelectorState host(kRows);
  host.HostDirectory = "/srv/files";
  // Both entries have the same listed name, size and attribute, so the host name is all that
  // separates them.
  host.Entries.push_back(DirEntry{"F1001", 0x20, 1, "f1001"});
  host.Entries.push_back(DirEntry{"F1001", 0x20, 1, "f1001-other"});
  // A new state has its highlight on entry 1, so Space marks Entries[0].
  HandleSelectorKey(host, MakeKeyPress(kSpace));
  EXPECT_TRUE(IsMarked(host, host.Entries[0]));
  EXPECT_FALSE(IsMarked(host, host.Entries[1]));
  // Marks are bound to the host directory as well: the same entry no longer counts as marked once
  // the list belongs elsewhere.
  host.HostDirectory = "/srv/elsewhere";
  EXPECT_FALSE(IsMarked(host, host.Entries[0]));
}

// The last component goes and the closing backslash stays. A root and an empty path come back
// unchanged, so an unchanged result means that there is nothing above.
TEST(SelectorKeys, ParentDirectoryStopsAtTheRoot) {
  EXPECT_EQ(ParentDirectory("C:\\MAIL\\FILES\\"), "C:\\MAIL\\");
  EXPECT_EQ(ParentDirectory("C:\\MAIL\\"), "C:\\");
  EXPECT_EQ(ParentDirectory("C:\\"), "C:\\");
  EXPECT_EQ(ParentDirectory(""), "");
}

// Sizes are 0 and host names are left empty, since the searches here need just the listed name and
// the attribute.
SelectorState Entries(const std::vector<std::pair<std::string, std::uint8_t>>& list) {
  SelectorState state(kRows);
  for (const auto& [name, attr] : list) state.Entries.push_back(DirEntry{name, attr, 0});
  return state;
}

// BIOS code of a typed character: the scan code does not matter to the search.
std::uint16_t Typed(char ch) { return static_cast<std::uint16_t>(0x1000 | std::uint8_t(ch)); }

// The search takes the first file whose initial is not below the typed character, letter case
// ignored: C finds no match and goes on to delta.txt, 0 stops at ALPHA.TXT, and z, beyond them
// all, ends on the last file. BIN and ZZZ are directories and are passed over.
TEST(SelectorKeys, LetterSearchReachesFilesOnly) {
  SelectorState state = Entries({{"..", 0x10},
                                 {"BIN", 0x10},
                                 {"ZZZ", 0x10},
                                 {"ALPHA.TXT", 0x20},
                                 {"BETA.TXT", 0x20},
                                 {"delta.txt", 0x20}});
  struct Case {
    char typed;
    std::size_t to;
  } cases[] = {{'B', 5}, {'b', 5}, {'C', 6}, {'D', 6}, {'z', 6}, {'A', 4}, {'0', 4}, {'-', 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    state.CurrentIndex = 2;  // '-' is no search character: the highlight stays
    EXPECT_EQ(Press(state, Typed(c.typed)), c.to);
  }
}

TEST(SelectorKeys, LetterSearchWithoutFilesGoesToEntryOne) {
  SelectorState state = Entries({{"..", 0x10}, {"A", 0x10}, {"B", 0x10}});
  // Starts away from entry 1, so that the jump there can be seen; the directory B does not count
  // as a match.
  state.CurrentIndex = 3;
  EXPECT_EQ(Press(state, Typed('B')), 1u);
}

TEST(SelectorKeys, LetterSearchScrollsToTheFoundFile) {
  SelectorState state(kRows);
  for (char first = 'A'; first <= 'Z'; ++first) {
    state.Entries.push_back(DirEntry{std::string(1, first) + ".TXT", 0x20, 0});
  }
  // Y is entry 25, which scrolls just far enough to stand on the bottom row: 25 - 20 = 5.
  Press(state, Typed('Y'));
  EXPECT_EQ(state.CurrentIndex, 25u);
  EXPECT_EQ(state.TopIndex, 5u);
  Press(state, Typed('A'));
  EXPECT_EQ(state.TopIndex, 1u);
}

TEST(SelectorKeys, SearchInNamesFindsAPartAnywhereFromTheTop) {
  // Some literals are split after a hex escape because it would swallow following letters that are
  // hex digits, as the b and e of "ber" are.
  SelectorState state = Entries({{"..", 0x10},
                                 {"Briefe", 0x10},
                                 {"ALPHA.TXT", 0x20},
                                 {"Bericht \x81"
                                  "ber.txt",
                                  0x20},
                                 {"notizen.txt", 0x20},
                                 {"\x8EPFEL.TXT", 0x20}});
  // Unlike the letter search, this one covers directories and any part of the name, and takes the
  // first match from the top: "txt" stops at entry 3 although later names hold it too. An empty
  // text finds nothing, and a failed search leaves the highlight at 6.
  struct Case {
    std::string text;
    bool found;
    std::size_t to;
  } cases[] = {
      {"ber", true, 4},
      {"RIEF", true, 2},
      {"txt", true, 3},
      {"ZEN.T", true, 5},
      {"\x81"
       "BER",
       true, 4},
      {"\x9A"
       "ber",
       false, 6},
      {"\x84pfel", false, 6},
      {"\x8Epfel", true, 6},
      {".", true, 1},
      {"", false, 6},
      {"nirgends", false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    state.CurrentIndex = 6;  // umlauts keep their case, as in the letter search
    EXPECT_EQ(SearchNames(state, c.text), c.found);
    EXPECT_EQ(state.CurrentIndex, c.to);
  }
}

// The next and the previous match go round the end of the list; a lone match finds itself.
TEST(SelectorKeys, SearchOnFindsTheNextAndThePreviousMatch) {
  SelectorState state = Entries({{"..", 0x10},
                                 {"Briefe", 0x10},
                                 {"ALPHA.TXT", 0x20},
                                 {"Bericht.txt", 0x20},
                                 {"notizen.txt", 0x20},
                                 {"\x8EPFEL.TXT", 0x20}});
  state.CurrentIndex = 2;
  // Each step starts beside the current entry, not on it: "e" from Briefe (2) passes ALPHA.TXT and
  // reaches 4. From 6 it wraps past ".." to 2. The second "alpha" goes all the way round and ends
  // where it began, which still counts as found.
  struct Step {
    std::string text;
    bool forward, found;
    std::size_t to;
  } steps[] = {
      {"e", true, true, 4},         {"e", true, true, 5},     {"E", true, true, 6},
      {"e", true, true, 2},         {"e", false, true, 6},    {"e", false, true, 5},
      {"alpha", true, true, 3},     {"alpha", true, true, 3}, {"alpha", false, true, 3},
      {"nirgends", true, false, 3}, {"", true, false, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.text << (step.forward ? " on" : " back"));
    EXPECT_EQ(SearchNextName(state, step.text, step.forward), step.found);
    EXPECT_EQ(state.CurrentIndex, step.to);
  }
  // With no entries there is nothing to go round, so the search must end at once and keep the
  // highlight at 1.
  SelectorState empty(kRows);
  EXPECT_FALSE(SearchNextName(empty, "e", true));
  EXPECT_EQ(empty.CurrentIndex, 1u);
  // The list scrolls to the match.
  SelectorState many = ListOf(30);
  // Backwards from entry 1 the search wraps to entry 30 and comes down to 25.
  ASSERT_TRUE(SearchNextName(many, "1025", false));
  EXPECT_EQ(many.CurrentIndex, 25u);
  EXPECT_EQ(many.TopIndex, 5u);
}

// Coming from the top instead of from the end gives the same view: the match stands on the bottom
// row.
TEST(SelectorKeys, SearchInNamesScrollsToTheFoundEntry) {
  SelectorState state = ListOf(30);
  ASSERT_TRUE(SearchNames(state, "1025"));
  EXPECT_EQ(state.CurrentIndex, 25u);
  EXPECT_EQ(state.TopIndex, 5u);
}

}  // namespace
}  // namespace korvaxi
