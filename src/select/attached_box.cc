#include "select/attached_box.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/paths.h"
#include "mail/message_size.h"
#include "select/selector_boxes.h"
#include "select/selector_key_table.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

// As wide as the screen allows, up to this many files at a time.
constexpr int kBoxWidth = 78;
constexpr std::size_t kInnerWidth = kBoxWidth - 4;
// A file's row fills the whole inside of the frame, so that the highlight reaches both sides.
constexpr std::size_t kRowWidth = kBoxWidth - 2;
constexpr std::size_t kRows = 12;
// A name keeps up to this many columns; the directory has the rest.
constexpr std::size_t kMostNameWidth = 24;
constexpr char kMoreAbove = '\x1E', kMoreBelow = '\x1F';

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text += Spaces(width - text.size());
  return text;
}

// What the list shows of the files: the first row shown and the highlighted file, from 0.
struct ListView {
  std::size_t top = 0;
  std::size_t current = 0;
};

// Moves the highlight for `key` among `count` files: Up and Down, and the box's keys of the
// selector's table; false for any other key.
bool MoveHighlight(ListView& view, const KeyPress& key, std::size_t count) {
  const std::size_t last = count == 0 ? 0 : count - 1;
  std::size_t& current = view.current;
  if (key.Code == kKeyUp || key.Code == kKeyDown) {
    if (key.Code == kKeyUp && current > 0) --current;
    if (key.Code == kKeyDown && current < last) ++current;
    return true;
  }
  const SelectorKey* entry = FindSelectorKey(key, KeyScope::kAttachedBox);
  if (entry == nullptr) return false;
  switch (entry->command) {
    case SelectorCommand::kPageUp:
      current = current < kRows ? 0 : current - kRows;
      return true;
    case SelectorCommand::kPageDown:
      current = std::min(current + kRows, last);
      return true;
    case SelectorCommand::kFirst:
      current = 0;
      return true;
    case SelectorCommand::kLast:
      current = last;
      return true;
    default:
      return false;
  }
}

// The highlight on the list and in sight, and no empty row below the last file.
void KeepInSight(ListView& view, std::size_t count) {
  view.current = std::min(view.current, count == 0 ? 0 : count - 1);
  view.top = std::min({view.top, view.current, count - std::min(count, kRows)});
  if (view.current >= view.top + kRows) view.top = view.current - (kRows - 1);
}

// The columns a name takes: as much as the longest name needs, up to its share.
std::size_t NameWidth(const std::vector<AttachedFile>& files) {
  std::size_t width = 0;
  for (const AttachedFile& file : files) width = std::max(width, file.File.ChosenName.size());
  return std::min(width, kMostNameWidth);
}

// The row of the `index`th file: the mark of more rows, number, size, name and directory.
std::string FileRow(const std::vector<AttachedFile>& files, std::size_t index, char mark,
                    std::size_t name_width) {
  const ChosenFile& file = files[index].File;
  std::string row = mark + NumberText(static_cast<std::int64_t>(index + 1), 3) + "  " +
                    FormatSize(file.ChosenSize) + "  " +
                    Padded(ShortenMiddle(file.ChosenName, name_width), name_width) + "  ";
  row += ShortenMiddle(DirectoryPart(file.Path), kInnerWidth - std::min(row.size(), kInnerWidth));
  return Padded(std::move(row), kRowWidth);
}

// The line below the list: how many files, and what the message will weigh with them.
std::string TotalLine(const std::vector<AttachedFile>& files, const MessageSize* size) {
  std::string line;
  if (!files.empty()) {
    line = NumberText(static_cast<std::int64_t>(files.size())) +
           (files.size() == 1 ? " Datei" : " Dateien") + " angeh\x84ngt";
  }
  if (size != nullptr && size->Known) {
    std::string bytes = FormatSize(size->With(PartBytes(files)));
    bytes.erase(0, bytes.find_first_not_of(' '));
    line += (line.empty() ? "Die Nachricht" : ", die Nachricht") + std::string(" wird ") + bytes +
            " Bytes gro\xE1";
  }
  return line.empty() ? line : line + ".";
}

void DrawBox(SelectContext& context, const std::vector<AttachedFile>& files, const ListView& view) {
  const DialogColours& colours = context.colours;
  const std::size_t rows = std::clamp<std::size_t>(files.size(), 1, kRows);
  CenteredBox(context.screen, kBoxWidth, static_cast<int>(rows) + 5, colours.FrameColour);
  WriteAt(context.screen, 2, 0, colours.FrameColour, " Angeh\x84ngte Dateien ");
  if (files.empty()) {
    WriteAt(context.screen, 2, 2, colours.TextColour, "Noch keine Datei angeh\x84ngt.");
  }
  const std::size_t name_width = NameWidth(files);
  for (std::size_t row = 0; row < rows && view.top + row < files.size(); ++row) {
    const std::size_t i = view.top + row;
    char mark = ' ';
    if (row == 0 && view.top > 0) mark = kMoreAbove;
    if (row + 1 == rows && i + 1 < files.size()) mark = kMoreBelow;
    WriteAt(context.screen, 1, static_cast<int>(row) + 2,
            i == view.current ? colours.HighlightColour : colours.TextColour,
            FileRow(files, i, mark, name_width));
  }
  WriteAt(context.screen, 2, static_cast<int>(rows) + 2, colours.TextColour,
          TotalLine(files, context.message_size));
  WriteAt(context.screen, 2, static_cast<int>(rows) + 3, colours.TextColour,
          "\x18\x19 Bild\x18\x19 Pos1 Ende = Datei w\x84hlen   Entf = entfernen   <Esc> = "
          "zur\x81"
          "ck");
  context.screen.Update(platform::UpdateReason::kBoxChange);
}

// Takes the `index`th attached file back: its part file goes at once, and it leaves the
// message.
void TakeBack(FileServices& files, Attachments& attached, std::size_t index) {
  files.Delete(attached.Files[index].PartPath);
  attached.Files.erase(attached.Files.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

std::string ShortenMiddle(std::string_view text, std::size_t width) {
  constexpr std::string_view kGap = "...";
  if (text.size() <= width) return std::string(text);
  if (width <= kGap.size()) return std::string(text.substr(0, width));
  // The end tells more of a path (the nearest directories), so it keeps the larger part.
  const std::size_t head = (width - kGap.size()) / 3;
  const std::size_t tail = width - kGap.size() - head;
  return std::string(text.substr(0, head)) + std::string(kGap) +
         std::string(text.substr(text.size() - tail));
}

void ShowAttachedFiles(SelectContext& context) {
  Attachments none;
  Attachments& attached = context.attached ? *context.attached : none;
  if (NobodyToAnswer(context.screen)) return;
  ListView view;
  for (;;) {
    const std::vector<AttachedFile>& files = attached.Files;
    KeepInSight(view, files.size());
    DrawBox(context, files, view);
    KeyPress key = GetKey(context.screen);
    if (key.Code == kKeyEsc || key.Code == kKeyF2 || key.Code == kKeyCtrlD) break;
    if (!MoveHighlight(view, key, files.size()) && key.Code == kKeyDel && !files.empty()) {
      std::string question = "Datei " + ShortenMiddle(files[view.current].File.ChosenName, 30) +
                             " aus der Nachricht entfernen? (J/N)";
      if (Confirm(context.screen, context.colours, question)) {
        TakeBack(context.files, attached, view.current);
      }
    }
    CloseWindow(context.screen);
  }
  CloseWindow(context.screen);
}

}  // namespace korvaxi
