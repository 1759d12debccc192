// The file selector: the directory listing and the full-screen dialog that yields the next
// file to attach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "config/settings.h"
#include "files/file_services.h"
#include "mail/mail_parts.h"
#include "screen/screen.h"
#include "select/directory_listing.h"

namespace korvaxi {

/// What the selector works on.
struct SelectContext {
  FileServices& files;
  Screen& screen;
  const DialogColours& colours;
  Settings& settings;  ///< StartDir where it starts, replaced by a drive change; FileNameMode
};

/// Entries that PgUp and PgDn move the highlight by.
inline constexpr std::size_t kPageStep = 20;
/// The screen row of the first list row.
inline constexpr int kFirstListRow = 2;

/// The selector's own state: the directory shown, its entries, the first shown and the
/// highlighted entry (from 1), and the number of list rows on the screen.
struct SelectorState {
  explicit SelectorState(std::size_t list_rows) : ListRows(list_rows) {}

  std::size_t ListRows;
  std::string Directory;  ///< ends with a backslash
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

/// Moves the highlight for `key` (cursor keys, letter search, a mouse click on a list row),
/// keeps it visible and says what the dialog does next. Enter on an empty list only
/// redraws; a double click on an entry acts as Enter on it.
SelectorAction HandleSelectorKey(SelectorState& state, const KeyPress& key);

/// Writes the visible rows of the list into the selector's box.
void DrawEntryList(const SelectorState& state, Screen& screen, const DialogColours& colours);

/// Shows the selector starting in `settings.StartDir`; the file chosen with Enter, or none
/// when the user left with Esc.
std::optional<ChosenFile> SelectFile(SelectContext& context);

}  // namespace korvaxi
