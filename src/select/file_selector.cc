#include "select/file_selector.h"

#include "platform/fs/file_system.h"
#include "text/short_text.h"

namespace korvaxi {
namespace {

constexpr int kFirstListRow = 2;
constexpr std::size_t kLineWidth = 78;
constexpr std::uint8_t kMarkerUp = 0x1E;
constexpr std::uint8_t kMarkerDown = 0x1F;

constexpr std::string_view kColumnHeader = " Size          Attr Name";
// Down and up arrows, then the Enter key's symbol (triangle, line, corner).
constexpr std::string_view kKeyHelp =
    " Alt+[Letter] = Change drive    \x19\x18 = Choose file + \x11\xC4\xD9    <Esc> = Exit        ";

std::string PadLine(std::string text) {
  if (text.size() < kLineWidth) text += Spaces(kLineWidth - text.size());
  return text;
}

void DrawFrameTexts(Screen& screen, const DialogColours& colours, std::string_view source_dir) {
  WriteAt(screen, 5, 0, colours.FrameColour, " Directory " + std::string(source_dir) + " ");
  WriteAt(screen, 1, 1, colours.BarColour, PadLine(std::string(kColumnHeader)));
  WriteAt(screen, 1, 23, colours.BarColour, kKeyHelp);
}

// The chosen name under the FILENAMES rule: 1 capitals (umlauts too), 2 small letters A to Z.
std::string ApplyNameMode(const std::string& name, std::uint8_t mode) {
  if (mode == 1) return UpperText(name);
  std::string result = name;
  if (mode == 2) {
    for (char& ch : result) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
  }
  return result;
}

bool IsDirectory(const DirEntry& entry) { return (entry.Attr & platform::kAttrDirectory) != 0; }

// Shows one directory until the user leaves it; true when another directory or drive is to
// be shown next, false when the dialog ends (`state` then holds the list and the choice).
bool ShowDirectory(SelectContext& context, SelectorState& state, KeyPress& key) {
  Settings& settings = context.settings;
  CenteredBox(context.screen, 80, 25, context.colours.FrameColour, 0);
  DrawFrameTexts(context.screen, context.colours, settings.SourceDir);
  ReadDirectory(context.files, settings.SourceDir, state.entries);
  state.TopIndex = 1;
  state.CurrentIndex = 1;
  bool changed = false;
  for (;;) {
    context.screen.terminal.SetCursor(
        1, static_cast<int>(state.CurrentIndex - state.TopIndex) + kFirstListRow);
    DrawEntryList(state, context.screen, context.colours);
    key = GetKey(context.screen);
    SelectorAction action = HandleSelectorKey(state, key);
    if (action == SelectorAction::kEnter || action == SelectorAction::kEscape) break;
    if (action == SelectorAction::kOther && ChangeDrive(context.files, key.Code, settings)) {
      changed = true;
      break;
    }
  }
  if (key.Code == kKeyEnter) {
    const DirEntry& entry = state.entries[state.CurrentIndex - 1];
    if (IsDirectory(entry)) {
      if (entry.Name == "..") {
        settings.SourceDir = DirectoryPart(RemoveBackslash(settings.SourceDir));
      } else {
        settings.SourceDir = AddBackslash(settings.SourceDir + entry.Name);
      }
      changed = true;
    }
  }
  CloseWindow(context.screen);
  return changed;
}

}  // namespace

void DrawEntryList(const SelectorState& state, Screen& screen, const DialogColours& colours) {
  const std::size_t count = state.entries.size();
  std::size_t i = state.TopIndex;
  for (int row = kFirstListRow; row < kFirstListRow + static_cast<int>(kListRows) && i <= count;
       ++row, ++i) {
    char marker = ' ';
    if (row == kFirstListRow && state.TopIndex > 1) marker = static_cast<char>(kMarkerUp);
    if (row == kFirstListRow + static_cast<int>(kListRows) - 1 && i < count) {
      marker = static_cast<char>(kMarkerDown);
    }
    std::string line = PadLine(marker + EntryText(state.entries[i - 1]));
    std::uint8_t attr = i == state.CurrentIndex ? colours.HighlightColour : colours.TextColour;
    WriteAt(screen, 1, row, attr, line);
  }
}

void SelectFile(SelectContext& context, ChosenFile& chosen) {
  SelectorState state;
  KeyPress key;
  while (ShowDirectory(context, state, key)) {
  }
  Settings& settings = context.settings;
  if (key.Code == kKeyEnter) {
    const DirEntry& entry = state.entries[state.CurrentIndex - 1];
    settings.SourceDir += entry.Name;
    chosen.Path = settings.SourceDir;
    chosen.ChosenName = ApplyNameMode(entry.Name, settings.FileNameMode);
    chosen.ChosenSize = entry.Size;
  } else {
    settings.SourceDir.clear();
    chosen = ChosenFile{};
  }
}

}  // namespace korvaxi
