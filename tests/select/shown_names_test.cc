// Letter search and the name search go by the names as they show: where the terminal shows
// Unicode, by the host's spelling; elsewhere by the listed names, as always.
#include "select/shown_names.h"

#include <gtest/gtest.h>

#include <string>

#include "select/file_selector.h"

namespace korvaxi {
namespace {

SelectorState Listing(bool shown) {
  SelectorState state(21);
  state.Entries.push_back(DirEntry{"..", 0x10, 0, ".."});
  state.Entries.push_back(
      DirEntry{"\xFE"
               "a",
               0x10, 0,
               "\xE6\x97\xA5"
               "a"});
  state.Entries.push_back(DirEntry{"Cafe\xFE.txt", 0x20, 1, "Cafe\xCC\x81.txt"});
  state.Entries.push_back(
      DirEntry{"Gr\xFE\xFE"
               "e.txt",
               0x20, 2,
               "Gr\xF6\xDF"
               "e.txt"});
  state.Entries.push_back(DirEntry{"\xFEmfrage.txt", 0x20, 3, "\xE2\x80\xAEmfrage.txt"});
  state.Entries.push_back(DirEntry{"what\xFE.txt", 0x20, 4, "what?.txt"});
  state.ShownNames = shown;
  return state;
}

TEST(ShownNames, SearchesGoByTheNamesAsTheyShow) {
  struct Case {
    std::string text;
    std::size_t shown, listed;  // the entry found (from 1), 0 for none
  } cases[] = {
      {"?", 6, 0},        // what DOS names lack shows, and is found, as it is
      {"Caf\x82", 3, 0},  // a letter and its mark show as the letter of code page 437
      {"cafe", 0, 3},
      {"\xFE"
       "a",
       2, 2},  // a character code page 437 lacks: the stand-in, as before
      {"mfrage", 5, 5},
      {"\xFE\xFE", 4, 4},  // a byte of no UTF-8 is the stand-in to the searches too
      {"gr", 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (bool shown : {true, false}) {
      SelectorState state = Listing(shown);
      std::size_t want = shown ? c.shown : c.listed;
      EXPECT_EQ(SearchNames(state, c.text), want != 0);
      EXPECT_EQ(state.CurrentIndex, want != 0 ? want : 1);
    }
  }
}

TEST(ShownNames, LetterSearchTakesTheFirstCharacterAsItShows) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    SelectorState state(21);
    state.Entries.push_back(DirEntry{"apple.txt", 0x20, 1, "apple.txt"});
    state.Entries.push_back(DirEntry{"\xFEx.txt", 0x20, 2, "?x.txt"});
    state.Entries.push_back(DirEntry{"zebra.txt", 0x20, 3, "zebra.txt"});
    state.ShownNames = shown;
    // '?' (3Fh) comes before B, its stand-in (FEh) after.
    HandleSelectorKey(state, MakeKeyPress(0x3000 | 'b'));
    EXPECT_EQ(state.CurrentIndex, shown ? 3u : 2u);
  }
  SelectorState state = Listing(true);
  EXPECT_EQ(ShownName(state, 0), "..");
  EXPECT_EQ(ShownName(state, 2), "Caf\x82.txt");
  EXPECT_EQ(ShownName(state, 3),
            "Gr\xFE\xFE"
            "e.txt");
}

// The title's directory: the components that hold the stand-in as the host spells them,
// the others as they stand (in capitals here, as typed); nothing where nothing changes.
TEST(ShownNames, TheDirectoryShowsTheHostsSpellingOfTheComponentsWithStandIns) {
  struct Case {
    const char* directory;
    const char* host_directory;
    bool shown;
    const char* text;  // CellText of the cells, right halves as blanks; "" for none
  } cases[] = {
      {"X:\\NAMEN\\\xFE\xFE\\", "/tmp/xp/namen/\xE6\x97\xA5\xE6\x9C\xAC", true,
       "X:\\NAMEN\\\xFE \xFE \\"},
      {"X:\\\xFE"
       "A\\B\xFE\xFE\\",
       "/srv/\xE4\xB8\xAD"
       "a/B?\xE2\x80\xAE",
       true, "X:\\\xFE a\\B?\xFE\\"},
      {"X:\\NAMEN\\\xFE\xFE\\", "/tmp/xp/namen/\xE6\x97\xA5\xE6\x9C\xAC", false, ""},
      {"X:\\NAMEN\\PLAIN\\", "/tmp/xp/namen/plain", true, ""},
      {"X:\\", "/tmp/xp", true, ""},
      {"X:\\A\\\xFE\\", "/\xE6\x97\xA5", true, ""},  // fewer host components: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    SelectorState state(21);
    state.Directory = c.directory;
    state.HostDirectory = c.host_directory;
    state.ShownNames = c.shown;
    EXPECT_EQ(CellText(ShownDirectoryCells(state), true), c.text);
  }
}

}  // namespace
}  // namespace korvaxi
