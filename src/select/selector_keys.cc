#include "select/selector_keys.h"

#include <algorithm>
#include <optional>

#include "files/paths.h"
#include "text/ascii.h"

namespace korvaxi {
namespace {

// Highlights the first file whose name starts with `wanted` or a later character, or the
// last file when there is none; directories are never reached this way.
void LetterSearch(SelectorState& state, std::uint8_t wanted) {
  const EntryList& entries = state.Entries;
  std::size_t first_file = 0;
  while (first_file < entries.size() && entries.IsDirectory(first_file)) ++first_file;
  if (first_file == entries.size()) {
    state.CurrentIndex = 1;
    return;
  }
  state.CurrentIndex = first_file + 1;
  while (state.CurrentIndex < entries.size()) {
    std::string_view name = entries.Name(state.CurrentIndex - 1);
    auto first = static_cast<std::uint8_t>(name.empty() ? 0 : UpperAscii(name[0]));
    if (first >= wanted) break;
    ++state.CurrentIndex;
  }
}

// The cursor-key moves; false when `code` is none of them. An empty list keeps entry 1.
bool MoveByCode(SelectorState& state, std::uint16_t code) {
  std::size_t count = std::max<std::size_t>(state.Entries.size(), 1);
  std::size_t& current = state.CurrentIndex;
  switch (code) {
    case kKeyUp:
      if (current > 1) --current;
      return true;
    case kKeyDown:
      if (current < count) ++current;
      return true;
    case kKeyPgUp:
      current = current <= kPageStep ? 1 : current - kPageStep;
      return true;
    case kKeyPgDn:
      current = std::min(current + kPageStep, count);
      return true;
    case kKeyHome:
      current = 1;
      return true;
    case kKeyEnd:
      current = count;
      return true;
    default:
      return false;
  }
}

bool IsSearchChar(std::uint8_t ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'); }

// The keys that open the dialog's boxes and walk the directories. F1, F2 and F10 each have
// a second key, since some terminals keep the function keys for themselves.
SelectorAction DialogAction(const SelectorState& state, const KeyPress& key) {
  switch (key.Code) {
    case kKeyF1:
      return SelectorAction::kHelp;
    case kKeyF2:
    case kKeyCtrlD:
      return SelectorAction::kAttached;
    case kKeyF10:
    case kKeyCtrlX:
      return SelectorAction::kLeaveUnsent;
    case kKeyTab:
      return SelectorAction::kLastPlace;
    case kKeyBackspace:
    case kKeyLeft:
      return SelectorAction::kParent;
    case kKeyRight: {
      // Right never chooses a file.
      bool on_directory =
          !state.Entries.empty() && state.Entries.IsDirectory(state.CurrentIndex - 1);
      return on_directory ? SelectorAction::kEnter : SelectorAction::kStay;
    }
    default:
      break;
  }
  if (key.Char == '?') return SelectorAction::kHelp;
  if (key.Char == '/') return SelectorAction::kSearch;
  return SelectorAction::kOther;
}

// A click on a list row highlights its entry, a double click also enters it; a click
// elsewhere, or on a row below the last entry, changes nothing. Nothing for other keys.
std::optional<SelectorAction> MouseAction(SelectorState& state, const KeyPress& key) {
  auto scan = static_cast<std::uint8_t>(key.Code >> 8);
  if (scan != kMouseClickScan && scan != kMouseDoubleClickScan) return std::nullopt;
  int list_row = (key.Code & 0xFF) - kFirstListRow;
  if (list_row < 0 || static_cast<std::size_t>(list_row) >= state.ListRows) {
    return SelectorAction::kStay;
  }
  std::size_t index = state.TopIndex + static_cast<std::size_t>(list_row);
  if (index > state.Entries.size()) return SelectorAction::kStay;
  state.CurrentIndex = index;
  return scan == kMouseDoubleClickScan ? SelectorAction::kEnter : SelectorAction::kStay;
}

}  // namespace

void KeepHighlightVisible(SelectorState& state) {
  if (state.CurrentIndex < state.TopIndex) {
    state.TopIndex = state.CurrentIndex;
  } else if (state.CurrentIndex >= state.TopIndex + state.ListRows) {
    state.TopIndex = state.CurrentIndex - (state.ListRows - 1);
  }
}

SelectorAction HandleSelectorKey(SelectorState& state, const KeyPress& key) {
  if (std::optional<SelectorAction> action = MouseAction(state, key)) return *action;
  bool moved = MoveByCode(state, key.Code);
  bool searched = IsSearchChar(key.UpperChar);
  if (searched) LetterSearch(state, key.UpperChar);
  KeepHighlightVisible(state);
  if (key.Code == kKeyEsc) return SelectorAction::kEscape;
  if (key.Code == kKeyEnter) {
    return state.Entries.empty() ? SelectorAction::kStay : SelectorAction::kEnter;
  }
  return moved || searched ? SelectorAction::kStay : DialogAction(state, key);
}

bool SearchNames(SelectorState& state, std::string_view text) {
  if (text.empty()) return false;
  auto same = [](char a, char b) { return UpperAscii(a) == UpperAscii(b); };
  for (std::size_t i = 0; i < state.Entries.size(); ++i) {
    std::string_view name = state.Entries.Name(i);
    if (std::search(name.begin(), name.end(), text.begin(), text.end(), same) != name.end()) {
      state.CurrentIndex = i + 1;
      KeepHighlightVisible(state);
      return true;
    }
  }
  return false;
}

std::string ParentDirectory(const std::string& directory) {
  std::string parent = DirectoryPart(RemoveBackslash(directory));
  return parent.empty() ? directory : parent;
}

}  // namespace korvaxi
