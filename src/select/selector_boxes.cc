#include "select/selector_boxes.h"

#include <algorithm>
#include <span>
#include <string>

#include "select/selector_key_table.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

constexpr int kHelpWidth = 64;
constexpr int kHelpKeyColumn = 3;
constexpr int kHelpMeaningColumn = 20;

// The attached files' box: as wide as the screen allows, up to this many files at a time.
constexpr int kAttachedWidth = 78;
constexpr std::size_t kAttachedRows = 12;

// The search box lies low and to the right, so that the start of the highlighted name
// stays in sight on every row of the list.
constexpr int kSearchX = 44, kSearchY = 20, kSearchWidth = 34, kSearchHeight = 3;
constexpr std::size_t kSearchLength = 80;  // a name's capacity

// Opens a framed, shadowed box with its top-left corner at `x`, `y` of the screen.
void BoxAt(Screen& screen, int x, int y, int width, int height, std::uint8_t attr) {
  OpenWindow(screen, x, y, width + 2, height + 1);
  DrawFrame(screen, 0, 0, width, height, attr);
  DrawShadow(screen, 0, 0, width, height);
  screen.Update(platform::UpdateReason::kBoxChange);
}

std::string Cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The line of the `number`th attached file: number, size and name.
std::string AttachedLine(std::size_t number, const AttachedFile& file, std::size_t width) {
  std::string line = NumberText(static_cast<std::int64_t>(number), 3) + "  " +
                     FormatSize(file.File.ChosenSize) + "  " + file.File.ChosenName;
  line = Cut(std::move(line), width);
  return line + Spaces(width - line.size());
}

void DrawAttachedBox(Screen& screen, const DialogColours& colours,
                     const std::vector<AttachedFile>& files, std::size_t top, std::size_t current) {
  const std::size_t rows = std::clamp<std::size_t>(files.size(), 1, kAttachedRows);
  CenteredBox(screen, kAttachedWidth, static_cast<int>(rows) + 5, colours.FrameColour);
  WriteAt(screen, 2, 0, colours.FrameColour, " Angeh\x84ngte Dateien ");
  const std::size_t width = kAttachedWidth - 4;
  if (files.empty()) {
    WriteAt(screen, 2, 2, colours.TextColour, "Noch keine Datei angeh\x84ngt.");
  }
  for (std::size_t row = 0; row < rows && top + row < files.size(); ++row) {
    std::size_t i = top + row;
    WriteAt(screen, 2, static_cast<int>(row) + 2,
            i == current ? colours.HighlightColour : colours.TextColour,
            AttachedLine(i + 1, files[i], width));
  }
  WriteAt(screen, 2, static_cast<int>(rows) + 3, colours.TextColour,
          "\x18\x19 = Datei w\x84hlen    Entf = Datei entfernen    <Esc> = zur\x81"
          "ck");
  screen.Update(platform::UpdateReason::kBoxChange);
}

// Takes the `index`th attached file back: its part file goes at once, and it leaves the
// message.
void TakeBack(FileServices& files, Attachments& attached, std::size_t index) {
  files.Delete(attached.Files[index].PartPath);
  attached.Files.erase(attached.Files.begin() + static_cast<std::ptrdiff_t>(index));
}

// The search box with the tail of the text typed, and a word on its bottom line when no
// name holds the text.
void DrawSearchBox(Screen& screen, const DialogColours& colours, const std::string& text,
                   bool found) {
  BoxAt(screen, kSearchX, kSearchY, kSearchWidth, kSearchHeight, colours.FrameColour);
  WriteAt(screen, 2, 0, colours.FrameColour, " Suche im Namen ");
  const std::size_t shown = kSearchWidth - 4;
  WriteAt(screen, 2, 1, colours.TextColour,
          text.size() > shown ? text.substr(text.size() - shown) : text);
  if (!found) WriteAt(screen, 2, kSearchHeight - 1, colours.FrameColour, " kein Treffer ");
}

}  // namespace

void ShowKeyHelp(Screen& screen, const DialogColours& colours) {
  std::span<const SelectorKey> keys = SelectorKeys();
  const auto lines = static_cast<int>(std::count_if(
      keys.begin(), keys.end(), [](const SelectorKey& key) { return !key.help_text.empty(); }));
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
  std::vector<std::string_view> lines;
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
    if (key.UpperChar == 'J' || key.UpperChar == 'Y' || key.UpperChar == 'N') {
      answer = key.UpperChar != 'N';
      break;
    }
    if (key.Code == kKeyEsc) break;
  }
  CloseWindow(screen);
  return answer;
}

bool Confirm(Screen& screen, const DialogColours& colours, std::string_view question) {
  return Ask(screen, colours, question).value_or(false);
}

void ShowRefusal(Screen& screen, const DialogColours& colours, std::string_view name,
                 std::string_view reason) {
  constexpr std::string_view kTitle = " Datei nicht anh\x84ngbar ";
  constexpr std::string_view kGoOn = "Weiter mit beliebiger Taste";
  constexpr std::size_t kMostText = 74;  // the box stays within the screen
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

void ShowAttachedFiles(SelectContext& context) {
  Attachments none;
  Attachments& attached = context.attached ? *context.attached : none;
  std::size_t top = 0, current = 0;
  for (;;) {
    const std::vector<AttachedFile>& files = attached.Files;
    current = std::min(current, files.empty() ? 0 : files.size() - 1);
    // The highlight in sight, and no empty row below the last file.
    top = std::min({top, current, files.size() - std::min(files.size(), kAttachedRows)});
    if (current >= top + kAttachedRows) top = current - (kAttachedRows - 1);
    DrawAttachedBox(context.screen, context.colours, files, top, current);
    KeyPress key = GetKey(context.screen);
    if (key.Code == kKeyEsc || key.Code == kKeyF2 || key.Code == kKeyCtrlD) break;
    if (key.Code == kKeyUp && current > 0) --current;
    if (key.Code == kKeyDown && current + 1 < files.size()) ++current;
    if (key.Code == kKeyDel && !files.empty()) {
      std::string question = "Datei " + Cut(files[current].File.ChosenName, 30) +
                             " aus der Nachricht entfernen? (J/N)";
      if (Confirm(context.screen, context.colours, question)) {
        TakeBack(context.files, attached, current);
      }
    }
    CloseWindow(context.screen);
  }
  CloseWindow(context.screen);
}

void SearchInNames(SelectContext& context, SelectorState& state) {
  Screen& screen = context.screen;
  std::string text;
  bool found = true;
  for (;;) {
    DrawSearchBox(screen, context.colours, text, found);
    KeyPress key = GetKey(screen);
    CloseWindow(screen);
    if (key.Code == kKeyEnter || key.Code == kKeyEsc) return;
    bool typed = key.Char >= 0x20 && key.Char != 0x7F && (key.Code & 0xFF) == key.Char;
    if (const SelectorKey* step = FindSelectorKey(key, KeyScope::kSearchBox)) {
      if (text.empty()) continue;
      found = SearchNextName(state, text, step->command == SelectorCommand::kNextMatch);
    } else if (key.Code == kKeyBackspace) {
      if (!text.empty()) text.pop_back();
      found = SearchNames(state, text) || text.empty();
    } else if (typed && text.size() < kSearchLength) {
      text += static_cast<char>(key.Char);
      found = SearchNames(state, text);
    } else {
      continue;
    }
    DrawEntryList(state, screen, context.colours);
  }
}

}  // namespace korvaxi
