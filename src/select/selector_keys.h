// The selector's model: the directory shown, its entries and the highlight, moved by keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keyboard.h"
#include "select/directory_listing.h"

namespace korvaxi {

/// Entries that PgUp and PgDn move the highlight by.
inline constexpr std::size_t kPageStep = 20;
/// The screen row of the first list row.
inline constexpr int kFirstListRow = 2;

/// A file marked in the selector: the directory where it was listed, as shown and as the
/// host spells it, and its entry there.
struct MarkedEntry {
  std::string Directory;  ///< ends with a backslash
  std::string HostDirectory;
  DirEntry Entry;
};

/// The selector's own state: the directory shown, its entries, the first shown and the
/// highlighted entry (from 1), and the number of list rows on the screen.
struct SelectorState {
  explicit SelectorState(std::size_t list_rows) : ListRows(list_rows) {}

  std::size_t ListRows;
  std::string Directory;      ///< ends with a backslash
  std::string HostDirectory;  ///< where the host found the entries shown
  /// The directory entry that Enter took, listed again as that very directory while it is
  /// the one shown (a name that shows alike or an 8.3 alias may by now find another).
  std::optional<ListedDirectory> Entered;
  EntryList Entries;
  std::size_t TopIndex = 1;
  std::size_t CurrentIndex = 1;
  std::string HighlightName;  ///< the entry to highlight once the directory is read
  /// Its own name on the host when known: of names that show alike, that one is meant.
  std::string HighlightHostName;
  /// The files marked, in the order they were marked; kept in every directory shown.
  std::vector<MarkedEntry> Marks;
  /// The names show as the host spells them (a terminal that shows Unicode, a drive with
  /// long names); letter search and the name search go by what shows.
  bool ShownNames = false;
  /// Files dropped on the terminal and confirmed, to be attached next.
  std::vector<MarkedEntry> Dropped{};
};

/// What a key asks of the dialog once the list has been moved.
enum class SelectorAction {
  kStay,         ///< redraw and wait for the next key
  kEnter,        ///< Enter on an entry: show the directory or choose the file
  kEscape,       ///< leave without a file
  kChangeDrive,  ///< Alt with a letter: the root of that drive, when there is one
  kHelp,         ///< F1 or ?: the box of keys
  kAttached,     ///< F2 or Ctrl+D: the box of the files attached so far
  kLeaveUnsent,  ///< F10 or Ctrl+X: end without sending, once confirmed
  kLastPlace,    ///< Tab: the directory of the last attached file
  kParent,       ///< Backspace or Left: one level up
  kSearch,       ///< /: the box that searches in the names
  kPaste,        ///< text pasted: files dropped on the terminal, when it names only such
};

/// Does what the selector's key table says `key` is for: moves the highlight (cursor keys,
/// letter search, a mouse click on a list row), keeps it visible and says what the dialog
/// does next. A key not in the table only redraws; Enter on an empty list only redraws;
/// Right acts as Enter on a directory and only redraws on a file; a double click on an
/// entry acts as Enter on it. Insert and Space mark the highlighted file, or take its mark
/// away, and move the highlight down (on a directory they only move it).
SelectorAction HandleSelectorKey(SelectorState& state, const KeyPress& key);
/// As `HandleSelectorKey` for a key; a click on a list row highlights its entry (a double
/// click acts as Enter on it), a click elsewhere or below the last entry only redraws, and
/// pasted text is handed to the dialog (`kPaste`), which looks whether it names files.
SelectorAction HandleSelectorEvent(SelectorState& state, const platform::InputEvent& event);

/// Whether `entry` of the directory shown is marked.
bool IsMarked(const SelectorState& state, const DirEntry& entry);

/// The listed sizes of the marked files, added up.
std::uint64_t MarkedSize(const SelectorState& state);

/// Scrolls the list so that the highlighted entry is on one of its rows.
void KeepHighlightVisible(SelectorState& state);

/// Highlights the first entry from the top whose name contains `text`, a to z compared
/// without regard to case; false, with the highlight where it was, when none does or
/// `text` is empty.
bool SearchNames(SelectorState& state, std::string_view text);

/// Highlights the next entry after the highlighted one (`forward`) or the one before it
/// whose name contains `text`, round the end of the list: the highlighted entry itself when
/// it is the only one; false, with the highlight where it was, when none does.
bool SearchNextName(SelectorState& state, std::string_view text, bool forward);

/// The directory one level above `directory`; `directory` itself in a drive root.
std::string ParentDirectory(const std::string& directory);

}  // namespace korvaxi
