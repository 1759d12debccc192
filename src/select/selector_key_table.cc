/*
 * Holds the selector's keys as constant data and finds the entry that a key press stands for. A
 * lookup passes over entries of other scopes, then tests the first and second key of each
 * remaining one, and the first hit wins; table order therefore decides both precedence and the
 * order of the help lines. An entry with an empty help text must follow the one whose line
 * describes it. Some strings are split after an umlaut because a hex escape takes in every hex
 * digit that follows: "\x84" directly before "chster" would swallow the c.
 */
#include "select/selector_key_table.h"

#include "select/directory_listing.h"

namespace korvaxi {
namespace {

using By = KeyMatch::By;
using Command = SelectorCommand;

// Compares the whole key code, unlike `Char`, which looks at the character alone.
constexpr KeyMatch Code(std::uint16_t code) { return {By::kCode, code}; }
// The cast keeps the value within 0 to 255, where a signed `char` above 0x7F would be negative.
constexpr KeyMatch Char(char ch) { return {By::kChar, static_cast<std::uint8_t>(ch)}; }
// Its kind is `kNone`, which matches nothing, so a lookup can test `second_key` without asking
// whether there is one.
constexpr KeyMatch kNoKey{};

// The arrows and umlauts are code page 437. F1, F2 and F10 each have a second key, since
// some terminals keep the function keys for themselves.
constexpr SelectorKey kSelectorKeys[] = {
    {Code(kKeyUp), kNoKey, Command::kLineUp, "\x18 \x19", "Eintrag w\x84hlen"},
    {Code(kKeyDown), kNoKey, Command::kLineDown, "", ""},
    {Code(kKeyPgUp), kNoKey, Command::kPageUp, "Bild\x18 Bild\x19", "20 Eintr\x84ge weiter"},
    {Code(kKeyPgDn), kNoKey, Command::kPageDown, "", ""},
    {Code(kKeyHome), kNoKey, Command::kFirst, "Pos1 Ende", "erster, letzter Eintrag"},
    {Code(kKeyEnd), kNoKey, Command::kLast, "", ""},
    {{By::kSearchChar}, kNoKey, Command::kLetterSearch, "0-9 A-Z", "erste Datei ab diesem Zeichen"},
    {Char('/'), kNoKey, Command::kSearch, "/", "im Namen suchen"},
    {Code(kKeyUp), Code(kKeyCtrlP), Command::kPreviousMatch, "  \x18 \x19 Strg+P/N",
     "dort: voriger, n\x84"
     "chster Treffer",
     KeyScope::kSearchBox},
    {Code(kKeyDown), Code(kKeyCtrlN), Command::kNextMatch, "", "", KeyScope::kSearchBox},
    {Code(kKeyEnter), kNoKey, Command::kEnter, "Enter", "Verzeichnis zeigen, Datei anh\x84ngen"},
    {Code(kKeyIns), Char(' '), Command::kMark, "Einfg Leertaste",
     "Markierung an/aus, Enter h\x84ngt alle an"},
    {Code(kKeyRight), kNoKey, Command::kOpenDirectory, "\x1A", "Verzeichnis zeigen"},
    {Code(kKeyLeft), Code(kKeyBackspace), Command::kParent,
     "\x1B R\x81"
     "ck",
     "eine Ebene h\x94her"},
    {Code(kKeyTab), kNoKey, Command::kLastPlace, "Tab",
     "zur\x81"
     "ck zur zuletzt angeh\x84ngten Datei"},
    {{By::kAltLetter}, kNoKey, Command::kChangeDrive, "Alt+Buchstabe", "Laufwerk wechseln"},
    {Code(kKeyF1), Char('?'), Command::kHelp, "F1 oder ?", "diese Hilfe"},
    {Code(kKeyF2), Code(kKeyCtrlD), Command::kAttached, "F2 oder Strg+D",
     "angeh\x84ngte Dateien, Entf nimmt eine zur\x81"
     "ck"},
    {Code(kKeyPgUp), kNoKey, Command::kPageUp, "Bild\x18\x19 Pos1 Ende",
     "in F2: bl\x84ttern, erste, letzte Datei", KeyScope::kAttachedBox},
    {Code(kKeyPgDn), kNoKey, Command::kPageDown, "", "", KeyScope::kAttachedBox},
    {Code(kKeyHome), kNoKey, Command::kFirst, "", "", KeyScope::kAttachedBox},
    {Code(kKeyEnd), kNoKey, Command::kLast, "", "", KeyScope::kAttachedBox},
    {Code(kKeyF10), Code(kKeyCtrlX), Command::kLeaveUnsent, "F10 oder Strg+X",
     "beenden, ohne zu senden"},
    {Code(kKeyEsc), kNoKey, Command::kFinish, "Esc", "fertig: Nachricht senden"},
    {{By::kMouseClick},
     kNoKey,
     Command::kMouseClick,
     "Mausklick",
     "Eintrag w\x84hlen, doppelt: wie Enter"},
    {{By::kTerminal}, kNoKey, Command::kMouseWheel, "Mausrad", "3 Eintr\x84ge weiter"},
    {{By::kPaste},
     kNoKey,
     Command::kPasteFiles,
     "Datei hinziehen",
     "oder Pfad einf\x81gen: anh\x84ngen, mit Frage"},
    {{By::kTerminal, kKeyCtrlL}, kNoKey, Command::kRepaint, "Strg+L", "Bildschirm neu zeichnen"},
};

}  // namespace

// Expects a character already in upper case: 'A' passes, 'a' does not, and neither do umlauts.
bool IsLetterSearchChar(std::uint8_t upper_char) {
  return (upper_char >= '0' && upper_char <= '9') || (upper_char >= 'A' && upper_char <= 'Z');
}

bool KeyMatch::Matches(const KeyPress& key) const {
  switch (by) {
    case By::kCode:
      return key.Code == value;
    case By::kChar:
      return key.Char == value;
    case By::kSearchChar:
      return IsLetterSearchChar(key.UpperChar);
    // Any non-zero result of `AltKeyDrive` counts as a match; the entry does not say which drive,
    // so that has to be taken from the key press again.
    case By::kAltLetter:
      return AltKeyDrive(key.Code) != 0;
    // These kinds are in the table for their help lines or as a placeholder. Their `value` is
    // never compared, so the Ctrl+L entry is not found by a lookup even though it names a key
    // code.
    case By::kNone:
    case By::kMouseClick:
    case By::kPaste:
    case By::kTerminal:
      return false;
  }
  return false;
}

// The span refers to the constant table itself and stays valid for the whole run of the program.
std::span<const SelectorKey> SelectorKeys() { return kSelectorKeys; }

const SelectorKey* FindSelectorKey(const KeyPress& key, KeyScope scope) {
  for (const SelectorKey& entry : kSelectorKeys) {
    // The scope has to be checked first, since the same key appears more than once. Up gives
    // `kLineUp` in the list and `kPreviousMatch` in the search box, and has no entry for the box
    // of attached files, where the result is null.
    if (entry.scope != scope) continue;
    if (entry.key.Matches(key) || entry.second_key.Matches(key)) return &entry;
  }
  return nullptr;
}

}  // namespace korvaxi
