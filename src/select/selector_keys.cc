/*
 * Turns key presses and mouse events into changes of a SelectorState, and returns a SelectorAction
 * that tells the caller what to do next. A key goes from FindSelectorKey through Execute to Move,
 * LetterSearch or ToggleMark; a click goes through MouseAction. These change only the highlight or
 * the marks, so KeepHighlightVisible has to run after them to bring TopIndex into line.
 * CurrentIndex and TopIndex count from 1 while Entries is indexed from 0, hence the subtractions
 * of one.
 */
#include "select/selector_keys.h"

#include <algorithm>
#include <optional>

#include "files/paths.h"
#include "select/selector_key_table.h"
#include "select/shown_names.h"
#include "text/ascii.h"

namespace korvaxi {
namespace {

// Whether `mark` is `entry` of the directory shown: the very host file where the listing
// found the directory on the host, else the same name in the same directory.
bool IsSameFile(const SelectorState& state, const MarkedEntry& mark, const DirEntry& entry) {
  // A host directory on either side is enough to choose the host comparison, so a mark made with
  // one does not match an entry listed without one, even when the shown directory and name agree.
  if (!mark.HostDirectory.empty() || !state.HostDirectory.empty()) {
    return mark.HostDirectory == state.HostDirectory && mark.Entry.HostName == entry.HostName;
  }
  return mark.Directory == state.Directory && mark.Entry.Name == entry.Name;
}

// Highlights the first file whose name starts with `wanted` or a later character, or the
// last file when there is none; directories are never reached this way.
void LetterSearch(SelectorState& state, std::uint8_t wanted) {
  const EntryList& entries = state.Entries;
  // Directories are taken to stand before the files: only the leading ones are skipped, and the
  // search loop does not test for them again.
  std::size_t first_file = 0;
  while (first_file < entries.size() && entries.IsDirectory(first_file)) ++first_file;
  if (first_file == entries.size()) {
    state.CurrentIndex = 1;
    return;
  }
  state.CurrentIndex = first_file + 1;
  // The loop ends on the last entry without testing it, which makes that entry the fallback. With
  // ALPHA, DELTA and MIKE as entries 3 to 5, E stops at 5 because M is not below E, and Z runs out
  // at 5 as well.
  while (state.CurrentIndex < entries.size()) {
    std::string name = ShownName(state, state.CurrentIndex - 1);
    // The unsigned cast ranks bytes from 80h above the letters; as signed chars they would be
    // negative and passed over. An empty name counts as 0.
    auto first = static_cast<std::uint8_t>(name.empty() ? 0 : UpperAscii(name[0]));
    if (first >= wanted) break;
    ++state.CurrentIndex;
  }
}

// The cursor-key moves. An empty list keeps entry 1.
void Move(SelectorState& state, SelectorCommand command) {
  // At least 1, so that End and PgDn on an empty list give entry 1 and not 0.
  std::size_t count = std::max<std::size_t>(state.Entries.size(), 1);
  std::size_t& current = state.CurrentIndex;
  switch (command) {
    case SelectorCommand::kLineUp:
      if (current > 1) --current;
      break;
    case SelectorCommand::kLineDown:
      if (current < count) ++current;
      break;
    case SelectorCommand::kPageUp:
      // Compared before subtracting, since the unsigned index would wrap below zero: from 20 the
      // highlight goes to 1, from 25 to 5.
      current = current <= kPageStep ? 1 : current - kPageStep;
      break;
    case SelectorCommand::kPageDown:
      current = std::min(current + kPageStep, count);
      break;
    case SelectorCommand::kFirst:
      current = 1;
      break;
    case SelectorCommand::kLast:
      current = count;
      break;
    default:
      break;
  }
}

// Marks the highlighted file, or takes its mark away; a directory is never marked.
void ToggleMark(SelectorState& state) {
  // CurrentIndex is 1 even in an empty list, so the entry must not be read before this test.
  if (state.Entries.empty()) return;
  const DirEntry& entry = state.Entries[state.CurrentIndex - 1];
  if (entry.IsDirectory()) return;
  auto same = std::find_if(state.Marks.begin(), state.Marks.end(),
                           [&](const MarkedEntry& mark) { return IsSameFile(state, mark, entry); });
  if (same != state.Marks.end()) {
    // Erasing keeps the other marks in their order; a file marked again later goes to the end.
    state.Marks.erase(same);
  } else {
    // The mark takes its own copy of both directories and the entry, so it can still be matched
    // after another directory has been shown.
    state.Marks.push_back(MarkedEntry{state.Directory, state.HostDirectory, entry});
  }
}

bool OnDirectory(const SelectorState& state) {
  return !state.Entries.empty() && state.Entries.IsDirectory(state.CurrentIndex - 1);
}

// A click on a list row highlights its entry, a double click also enters it; a click
// elsewhere, or on a row below the last entry, changes nothing.
SelectorAction MouseAction(SelectorState& state, const platform::InputEvent& click) {
  int list_row = click.row - kFirstListRow;
  if (list_row < 0 || static_cast<std::size_t>(list_row) >= state.ListRows) {
    return SelectorAction::kStay;
  }
  // With TopIndex 11, a click on screen row 5 is list row 3 and means entry 14.
  std::size_t index = state.TopIndex + static_cast<std::size_t>(list_row);
  // The index counts from 1, so one equal to the size is still the last entry.
  if (index > state.Entries.size()) return SelectorAction::kStay;
  state.CurrentIndex = index;
  return click.kind == platform::InputEvent::Kind::kDoubleClick ? SelectorAction::kEnter
                                                                : SelectorAction::kStay;
}

// Commands that work on the list change the state and return kStay; the others leave the state
// alone and are only translated into an action. Only the letter search reads `key`.
SelectorAction Execute(SelectorState& state, SelectorCommand command, const KeyPress& key) {
  switch (command) {
    case SelectorCommand::kLineUp:
    case SelectorCommand::kLineDown:
    case SelectorCommand::kPageUp:
    case SelectorCommand::kPageDown:
    case SelectorCommand::kFirst:
    case SelectorCommand::kLast:
      Move(state, command);
      return SelectorAction::kStay;
    case SelectorCommand::kLetterSearch:
      LetterSearch(state, key.UpperChar);
      return SelectorAction::kStay;
    case SelectorCommand::kEnter:
      return state.Entries.empty() ? SelectorAction::kStay : SelectorAction::kEnter;
    case SelectorCommand::kOpenDirectory:  // Right never chooses a file
      return OnDirectory(state) ? SelectorAction::kEnter : SelectorAction::kStay;
    case SelectorCommand::kMark:
      ToggleMark(state);
      // On the last entry the highlight cannot move on, so pressing the key again there takes the
      // mark away.
      Move(state, SelectorCommand::kLineDown);
      return SelectorAction::kStay;
    case SelectorCommand::kSearch:
      return SelectorAction::kSearch;
    case SelectorCommand::kParent:
      return SelectorAction::kParent;
    case SelectorCommand::kLastPlace:
      return SelectorAction::kLastPlace;
    case SelectorCommand::kChangeDrive:
      return SelectorAction::kChangeDrive;
    case SelectorCommand::kHelp:
      return SelectorAction::kHelp;
    case SelectorCommand::kAttached:
      return SelectorAction::kAttached;
    case SelectorCommand::kLeaveUnsent:
      return SelectorAction::kLeaveUnsent;
    case SelectorCommand::kFinish:
      return SelectorAction::kEscape;
    case SelectorCommand::kMouseClick:  // an event of its own, no key
    case SelectorCommand::kMouseWheel:
    case SelectorCommand::kRepaint:
    case SelectorCommand::kPreviousMatch:  // the search box's own
    case SelectorCommand::kNextMatch:
    case SelectorCommand::kPasteFiles:
      return SelectorAction::kStay;
  }
  return SelectorAction::kStay;
}

// Only a to z are folded, so other bytes must match exactly. An empty `text` would be found in any
// name that is not empty; SearchFrom turns it away first.
bool NameHolds(std::string_view name, std::string_view text) {
  auto same = [](char a, char b) { return UpperAscii(a) == UpperAscii(b); };
  return std::search(name.begin(), name.end(), text.begin(), text.end(), same) != name.end();
}

// Highlights the first entry whose name holds `text`, looking at `count` entries from the
// entry `start` (from 0) on, forward or back, round the end of the list.
bool SearchFrom(SelectorState& state, std::string_view text, std::size_t start, bool forward) {
  const std::size_t count = state.Entries.size();
  if (text.empty() || count == 0) return false;
  for (std::size_t step = 0; step < count; ++step) {
    // Adding `count` before subtracting keeps the unsigned value from wrapping. Backward from 1
    // among 5 entries the order is 1, 0, 4, 3, 2.
    std::size_t i = forward ? (start + step) % count : (start + count - step) % count;
    if (NameHolds(ShownName(state, i), text)) {
      state.CurrentIndex = i + 1;
      // The name searches do not pass through HandleSelectorKey, so they scroll here.
      KeepHighlightVisible(state);
      return true;
    }
  }
  return false;
}

}  // namespace

// Uses the same comparison as ToggleMark, so an entry reported as marked is one whose mark the
// toggle would remove.
bool IsMarked(const SelectorState& state, const DirEntry& entry) {
  return !entry.IsDirectory() &&
         std::any_of(state.Marks.begin(), state.Marks.end(),
                     [&](const MarkedEntry& mark) { return IsSameFile(state, mark, entry); });
}

std::uint64_t MarkedSize(const SelectorState& state) {
  std::uint64_t total = 0;
  // Sums the sizes stored when the files were marked, including marks made in other directories.
  for (const MarkedEntry& mark : state.Marks) total += mark.Entry.Size;
  return total;
}

void KeepHighlightVisible(SelectorState& state) {
  if (state.CurrentIndex < state.TopIndex) {
    state.TopIndex = state.CurrentIndex;
  } else if (state.CurrentIndex >= state.TopIndex + state.ListRows) {
    // Scrolls just far enough to put the highlight on the last row: with 20 rows and entry 25,
    // TopIndex becomes 6 and entries 6 to 25 show.
    state.TopIndex = state.CurrentIndex - (state.ListRows - 1);
  }
}

SelectorAction HandleSelectorKey(SelectorState& state, const KeyPress& key) {
  const SelectorKey* entry = FindSelectorKey(key);
  if (entry == nullptr) return SelectorAction::kStay;
  SelectorAction action = Execute(state, entry->command, key);
  KeepHighlightVisible(state);
  return action;
}

SelectorAction HandleSelectorEvent(SelectorState& state, const platform::InputEvent& event) {
  switch (event.kind) {
    case platform::InputEvent::Kind::kKey:
      return HandleSelectorKey(state, MakeKeyPress(event.key));
    case platform::InputEvent::Kind::kClick:
    case platform::InputEvent::Kind::kDoubleClick: {
      SelectorAction action = MouseAction(state, event);
      KeepHighlightVisible(state);
      return action;
    }
    case platform::InputEvent::Kind::kPaste:
      return SelectorAction::kPaste;
  }
  return SelectorAction::kStay;
}

bool SearchNames(SelectorState& state, std::string_view text) {
  return SearchFrom(state, text, 0, true);
}

bool SearchNextName(SelectorState& state, std::string_view text, bool forward) {
  const std::size_t count = state.Entries.size();
  // Tested here as well as in SearchFrom, because the remainders below would divide by zero first.
  if (count == 0) return false;
  const std::size_t current = state.CurrentIndex - 1;
  // Starts one entry past the highlight, so the full round reaches the highlighted entry last.
  // Backward from the first of 5 entries, the start is index 4.
  return SearchFrom(state, text, forward ? (current + 1) % count : (current + count - 1) % count,
                    forward);
}

std::string ParentDirectory(const std::string& directory) {
  std::string parent = DirectoryPart(RemoveBackslash(directory));
  // An empty parent is replaced by the directory itself, so the result is empty only if the
  // argument was.
  return parent.empty() ? directory : parent;
}

}  // namespace korvaxi
