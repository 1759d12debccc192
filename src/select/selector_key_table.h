// The selector's keys in one table: how each is recognised, what it is for, and its line in
// the help box. The selector's key handling and the help box are both made from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "screen/keyboard.h"

namespace korvaxi {

/// What a key of the selector is for.
enum class SelectorCommand {
  kLineUp,
  kLineDown,
  kPageUp,
  kPageDown,
  kFirst,
  kLast,
  kLetterSearch,   ///< the first file from the character typed on
  kSearch,         ///< the box that searches in the names
  kEnter,          ///< show the directory or choose the file
  kOpenDirectory,  ///< show the directory; nothing on a file
  kParent,         ///< one level up
  kLastPlace,      ///< the directory of the last attached file
  kChangeDrive,    ///< the root of a drive
  kHelp,           ///< this table as a box
  kAttached,       ///< the box of the files attached so far
  kLeaveUnsent,    ///< end without sending, once confirmed
  kFinish,         ///< leave the selector: the message goes with what is attached
  kMark,           ///< mark the file or take the mark away, and move down
  kMouseClick,     ///< highlight the row clicked; a double click is Enter on it
  kMouseWheel,     ///< the terminal turns the wheel into Up and Down keys
  kRepaint,        ///< the terminal draws the page anew and passes no key on
  kPreviousMatch,  ///< in the search box: the previous entry whose name holds the text
  kNextMatch,      ///< in the search box: the next entry whose name holds the text
  kPasteFiles,     ///< files dropped on the terminal: attach them, once confirmed
};

/// Where a key acts: in the selector's list, in the box that searches in the names, or in the
/// box of the files attached so far.
enum class KeyScope { kSelector, kSearchBox, kAttachedBox };

/// How a key is recognised in a key press.
struct KeyMatch {
  enum class By : std::uint8_t {
    kNone,        ///< no key: the second key of a key that has none
    kCode,        ///< `KeyPress::Code` is `value`
    kChar,        ///< `KeyPress::Char` is `value`, whatever the scan code (the keypad's /)
    kSearchChar,  ///< `KeyPress::UpperChar` is 0 to 9 or A to Z
    kAltLetter,   ///< Alt with a letter A to Z
    kMouseClick,  ///< a click or a double click of the mouse: an event, no key press
    kPaste,       ///< text pasted into the terminal: an event, no key press
    kTerminal,    ///< seen to by the terminal: the selector gets no key for it
  };
  By by = By::kNone;
  std::uint16_t value = 0;

  /// True when `key` is this key (never for `kNone`, `kMouseClick`, `kPaste` and
  /// `kTerminal`).
  bool Matches(const KeyPress& key) const;
};

/// One key of the selector, with a second key for terminals that keep the first.
struct SelectorKey {
  KeyMatch key;
  KeyMatch second_key;
  SelectorCommand command;
  std::string_view keys_text;  ///< the keys as the help box names them (code page 437)
  std::string_view help_text;  ///< what they do; empty: the line above tells of this one too
  KeyScope scope = KeyScope::kSelector;
};

/// Every key of the selector, of its search box and of its box of attached files, in the
/// order of the help box.
std::span<const SelectorKey> SelectorKeys();

/// The table's entry for `key` where it acts in `scope`; none for a key that does nothing
/// there.
const SelectorKey* FindSelectorKey(const KeyPress& key, KeyScope scope = KeyScope::kSelector);

/// True for the characters that the letter search takes: 0 to 9 and A to Z.
bool IsLetterSearchChar(std::uint8_t upper_char);

}  // namespace korvaxi
