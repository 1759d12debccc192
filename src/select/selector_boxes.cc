/*
 * Opens the boxes that lie over the selector's list and reads the keys pressed in them. Each box
 * function first checks whether the input has ended and returns without drawing if so, then pairs
 * every window it opens with one close. The help box takes its lines from the key table, and the
 * search looks up its stepping keys in the same table, so an entry changed there changes both. The
 * search alone also alters the selector's state, and draws the list again after each change.
 */
#include "select/selector_boxes.h"

#include <algorithm>
#include <span>
#include <string>

#include "select/selector_key_table.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

// Key names have the 17 cells from column 3 to column 19; a longer `keys_text` would be
// overwritten by the meaning that starts at column 20.
constexpr int kHelpWidth = 64;
constexpr int kHelpKeyColumn = 3;
constexpr int kHelpMeaningColumn = 20;

// The search box lies low and to the right, so that the start of the highlighted name
// stays in sight on every row of the list.
constexpr int kSearchX = 44, kSearchY = 20, kSearchWidth = 34, kSearchHeight = 3;
constexpr std::size_t kSearchLength = 80;  // a name's capacity

// Opens a framed, shadowed box with its top-left corner at `x`, `y` of the screen.
void BoxAt(Screen& screen, int x, int y, int width, int height, std::uint8_t attr) {
  // The window is two columns wider and one row taller than the frame, which leaves room for the
  // shadow at its right and below. For the search box that makes 36 columns from 44, ending at
  // column 79, and 4 rows from 20, ending at row 23.
  OpenWindow(screen, x, y, width + 2, height + 1);
  DrawFrame(screen, 0, 0, width, height, attr);
  DrawShadow(screen, 0, 0, width, height);
  screen.Update(platform::UpdateReason::kBoxChange);
}

// Shortens only: `resize` on a text that already fits would pad it with null characters.
std::string Cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The search box with the tail of the text typed, and a word on its bottom line when no
// name holds the text.
void DrawSearchBox(Screen& screen, const DialogColours& colours, const std::string& text,
                   bool found) {
  BoxAt(screen, kSearchX, kSearchY, kSearchWidth, kSearchHeight, colours.FrameColour);
  WriteAt(screen, 2, 0, colours.FrameColour, " Suche im Namen ");
  const std::size_t shown = kSearchWidth - 4;
  // 30 cells are left inside the frame and its margins, so a text of 35 characters is shown from
  // its sixth on and the end being typed stays visible.
  WriteAt(screen, 2, 1, colours.TextColour,
          text.size() > shown ? text.substr(text.size() - shown) : text);
  if (!found) WriteAt(screen, 2, kSearchHeight - 1, colours.FrameColour, " kein Treffer ");
}

}  // namespace

bool NobodyToAnswer(Screen& screen) { return screen.terminal.InputEnded(); }

void ShowKeyHelp(Screen& screen, const DialogColours& colours) {
  if (NobodyToAnswer(screen)) return;
  std::span<const SelectorKey> keys = SelectorKeys();
  // Entries without a help text share the line of another entry, so the height comes from the
  // entries that have one.
  const auto lines = static_cast<int>(std::count_if(
      keys.begin(), keys.end(), [](const SelectorKey& key) { return !key.help_text.empty(); }));
  // Four rows beside the key lines: the two borders, an empty row, and the prompt at `lines + 2`.
  CenteredBox(screen, kHelpWidth, lines + 4, colours.FrameColour);
  WriteAt(screen, 2, 0, colours.FrameColour, " Tasten der Dateiauswahl ");
  int row = 0;
  for (const SelectorKey& key : keys) {
    if (key.help_text.empty()) continue;  // told of on the line above
    ++row;
    WriteAt(screen, kHelpKeyColumn, row, colours.TextColour, key.keys_text);
    WriteAt(screen, kHelpMeaningColumn, row, colours.TextColour, key.help_text);
  }
  WriteAt(screen, kHelpKeyColumn, lines + 2, colours.TextColour, "Weiter mit beliebiger Taste");
  GetKey(screen);
  CloseWindow(screen);
}

std::optional<bool> Ask(Screen& screen, const DialogColours& colours, std::string_view question) {
  if (NobodyToAnswer(screen)) return std::nullopt;
  std::vector<std::string_view> lines;
  // Splits at '\n' with `<=`, so an empty question still gives one empty line and a trailing '\n'
  // gives an empty last one. "A\nBC" has size 4: the pieces are "A" (0 to 1) and "BC" (2 to 4),
  // then `start` becomes 5 and the loop ends. The pieces are views into `question`, not copies.
  for (std::size_t start = 0; start <= question.size();) {
    std::size_t end = std::min(question.find('\n', start), question.size());
    lines.push_back(question.substr(start, end - start));
    start = end + 1;
  }
  std::size_t width = 0;
  for (std::string_view line : lines) width = std::max(width, line.size());
  const int rows = static_cast<int>(lines.size());
  CenteredBox(screen, static_cast<int>(width) + 4, rows + 4, colours.FrameColour);
  for (int row = 0; row < rows; ++row) {
    WriteAt(screen, 2, row + 2, colours.TextColour, lines[static_cast<std::size_t>(row)]);
  }
  std::optional<bool> answer;
  for (;;) {
    KeyPress key = GetKey(screen);
    // Any other key except Esc is ignored and the box goes on waiting.
    if (key.UpperChar == 'J' || key.UpperChar == 'Y' || key.UpperChar == 'N') {
      answer = key.UpperChar != 'N';
      break;
    }
    // Leaves `answer` empty, which tells a question put aside from one answered with N.
    if (key.Code == kKeyEsc) break;
  }
  CloseWindow(screen);
  return answer;
}

// Esc and ended input both count as no, so what is asked about goes ahead only on an explicit J or
// Y.
bool Confirm(Screen& screen, const DialogColours& colours, std::string_view question) {
  return Ask(screen, colours, question).value_or(false);
}

void ShowRefusal(Screen& screen, const DialogColours& colours, std::string_view name,
                 std::string_view reason) {
  if (NobodyToAnswer(screen)) return;
  constexpr std::string_view kTitle = " Datei nicht anh\x84ngbar ";
  constexpr std::string_view kGoOn = "Weiter mit beliebiger Taste";
  constexpr std::size_t kMostText = 74;  // the box stays within the screen
  // The widest text sets the width, from 27 for the prompt up to 74. A name of 100 characters is
  // cut to its first 74, in a box 78 wide.
  const std::size_t width =
      std::min(std::max({name.size(), reason.size(), kTitle.size() + 2, kGoOn.size()}), kMostText);
  CenteredBox(screen, static_cast<int>(width) + 4, 7, colours.FrameColour);
  WriteAt(screen, 2, 0, colours.FrameColour, kTitle);
  WriteAt(screen, 2, 2, colours.TextColour, Cut(std::string(name), width));
  WriteAt(screen, 2, 3, colours.TextColour, Cut(std::string(reason), width));
  WriteAt(screen, 2, 5, colours.TextColour, kGoOn);
  GetKey(screen);
  CloseWindow(screen);
}

void SearchInNames(SelectContext& context, SelectorState& state) {
  Screen& screen = context.screen;
  if (NobodyToAnswer(screen)) return;
  std::string text;
  bool found = true;
  for (;;) {
    DrawSearchBox(screen, context.colours, text, found);
    KeyPress key = GetKey(screen);
    // Closed after every key, before anything is acted on: the return below then leaves no window
    // behind, and the list is redrawn without the box over it. The next turn opens the box again
    // with the new text.
    CloseWindow(screen);
    if (key.Code == kKeyEnter || key.Code == kKeyEsc) return;
    // Takes printable characters, including those above 0x7F, and only when the low byte of the
    // key code is that same character.
    bool typed = key.Char >= 0x20 && key.Char != 0x7F && (key.Code & 0xFF) == key.Char;
    if (const SelectorKey* step = FindSelectorKey(key, KeyScope::kSearchBox)) {
      // With nothing typed there is no match to step to.
      if (text.empty()) continue;
      found = SearchNextName(state, text, step->command == SelectorCommand::kNextMatch);
    } else if (key.Code == kKeyBackspace) {
      if (!text.empty()) text.pop_back();
      // An empty text counts as found whatever the search returns, so that deleting the last
      // character also removes the "kein Treffer" note.
      found = SearchNames(state, text) || text.empty();
    } else if (typed && text.size() < kSearchLength) {
      text += static_cast<char>(key.Char);
      found = SearchNames(state, text);
    } else {
      // Nothing changed, as for a character typed when the text is already 80 long, so the list
      // need not be redrawn.
      continue;
    }
    DrawEntryList(state, screen, context.colours, context.attached);
  }
}

}  // namespace korvaxi
