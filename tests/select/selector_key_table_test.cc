#include "select/selector_key_table.h"

#include <gtest/gtest.h>

#include <string>

#include "select/selector_keys.h"

namespace korvaxi {
namespace {

// A list with a directory first, the highlight on a file in its middle, scrolled.
SelectorState Sample() {
  SelectorState state(21);
  state.Entries.push_back(DirEntry{"BRIEFE", 0x10, 0});
  for (std::size_t k = 2; k <= 40; ++k) {
    std::string name = "F";  // appended: GCC 12 warns falsely (-Wrestrict) on "F" + string
    name += std::to_string(1000 + k);
    state.Entries.push_back(DirEntry{name, 0x20, k});
  }
  state.CurrentIndex = 12;
  state.TopIndex = 5;
  return state;
}

// Whether `key` does anything in the selector: a move, or an action beyond the redraw, on
// a file or on the directory.
bool Reacts(const KeyPress& key) {
  for (std::size_t on : {12, 1}) {
    SelectorState state = Sample();
    state.CurrentIndex = on;
    state.TopIndex = on == 1 ? 1 : 5;
    SelectorAction action = HandleSelectorKey(state, key);
    if (action != SelectorAction::kStay || state.CurrentIndex != on ||
        state.TopIndex != (on == 1 ? 1u : 5u)) {
      return true;
    }
  }
  return false;
}

// The help line that tells of the table's `index`th key: its own or the one above it.
std::string HelpLineOf(std::size_t index) {
  std::span<const SelectorKey> keys = SelectorKeys();
  while (index > 0 && keys[index].help_text.empty()) --index;
  return std::string(keys[index].keys_text) + " " + std::string(keys[index].help_text);
}

// Every key the selector reacts to is in the table, which the help box shows, and no key is
// in two rows of it for one place, so the table's order decides nothing.
TEST(SelectorKeyTable, EveryKeyHandledIsInTheHelpOnce) {
  std::span<const SelectorKey> keys = SelectorKeys();
  for (KeyScope scope : {KeyScope::kSelector, KeyScope::kSearchBox, KeyScope::kAttachedBox}) {
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
      KeyPress key = MakeKeyPress(static_cast<std::uint16_t>(code));
      int rows = 0;
      std::size_t found = 0;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].scope != scope) continue;
        if (keys[i].key.Matches(key) || keys[i].second_key.Matches(key)) {
          ++rows;
          found = i;
        }
      }
      ASSERT_LE(rows, 1) << std::hex << code;
      if (rows == 1) {
        ASSERT_FALSE(HelpLineOf(found).empty());
      } else if (scope == KeyScope::kSelector) {
        ASSERT_FALSE(Reacts(key)) << std::hex << code;
      }
    }
  }
}

// Every key of the selector's table does something; the keys that the terminal sees to
// never reach the selector and are told of all the same. (The keys of the search box and
// of the box of attached files are tried in those boxes.)
TEST(SelectorKeyTable, EveryHelpLineIsHandled) {
  std::span<const SelectorKey> keys = SelectorKeys();
  ASSERT_FALSE(keys.front().help_text.empty());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(HelpLineOf(i));
    const SelectorKey& entry = keys[i];
    if (entry.second_key.by != KeyMatch::By::kNone) {
      KeyPress second = MakeKeyPress(entry.second_key.value);
      EXPECT_EQ(FindSelectorKey(second, entry.scope), &entry);
    }
    if (entry.scope != KeyScope::kSelector) continue;
    if (entry.key.by == KeyMatch::By::kPaste) {  // an event of its own, no key press
      SelectorState state = Sample();
      platform::InputEvent paste;
      paste.kind = platform::InputEvent::Kind::kPaste;
      paste.text = "/tmp/a.txt";
      EXPECT_EQ(HandleSelectorEvent(state, paste), SelectorAction::kPaste);
      continue;
    }
    if (entry.key.by == KeyMatch::By::kTerminal) {
      EXPECT_FALSE(entry.help_text.empty());
      continue;
    }
    if (entry.key.by == KeyMatch::By::kMouseClick) {  // an event of its own, no key press
      SelectorState state = Sample();
      platform::InputEvent click;
      click.kind = platform::InputEvent::Kind::kClick;
      click.row = kFirstListRow + 3;
      EXPECT_EQ(HandleSelectorEvent(state, click), SelectorAction::kStay);
      EXPECT_EQ(state.CurrentIndex, 8u);
      continue;
    }
    int handled = 0, matched = 0;
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
      KeyPress key = MakeKeyPress(static_cast<std::uint16_t>(code));
      if (!entry.key.Matches(key) && !entry.second_key.Matches(key)) continue;
      ++matched;
      if (Reacts(key)) ++handled;
    }
    EXPECT_GT(handled, 0);
    EXPECT_EQ(handled, matched);
  }
}

// Every line fits the help box, and the box fits the screen.
TEST(SelectorKeyTable, TheHelpBoxHoldsEveryLine) {
  int lines = 0;
  for (const SelectorKey& entry : SelectorKeys()) {
    if (entry.help_text.empty()) {
      EXPECT_TRUE(entry.keys_text.empty()) << entry.keys_text;
      continue;
    }
    ++lines;
    EXPECT_LE(entry.keys_text.size(), 16u) << entry.keys_text;
    EXPECT_LE(entry.help_text.size(), 43u) << entry.help_text;
  }
  EXPECT_LE(lines + 4, 25);
}

}  // namespace
}  // namespace korvaxi
