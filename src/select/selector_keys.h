// The selector's model: the directory shown, its entries and the highlight, moved by keys.
#pragma once

#include <cstddef>
#include <string>

#include "screen/keyboard.h"
#include "select/directory_listing.h"

namespace korvaxi {

/// Entries that PgUp and PgDn move the highlight by.
inline constexpr std::size_t kPageStep = 20;

/// The selector's own state: the directory shown, its entries, the first shown and the
/// highlighted entry (from 1), and the number of list rows on the screen.
struct SelectorState {
  explicit SelectorState(std::size_t list_rows) : ListRows(list_rows) {}

  std::size_t ListRows;
  std::string Directory;      ///< ends with a backslash
  std::string HostDirectory;  ///< where the host found the entries shown
  EntryList entries;
  std::size_t TopIndex = 1;
  std::size_t CurrentIndex = 1;
};

/// What a key asks of the dialog once the list has been moved.
enum class SelectorAction {
  kStay,    ///< redraw and wait for the next key
  kEnter,   ///< Enter on an entry: show the directory or choose the file
  kEscape,  ///< leave without a file
  kOther,   ///< no move of the list; may be a drive change
};

/// Moves the highlight for `key` (cursor keys, letter search), keeps it visible and says
/// what the dialog does next. Enter on an empty list only redraws.
SelectorAction HandleSelectorKey(SelectorState& state, const KeyPress& key);

}  // namespace korvaxi
