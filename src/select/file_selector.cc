#include "select/file_selector.h"

#include <algorithm>
#include <utility>

#include "files/long_files.h"
#include "select/attachable.h"
#include "select/attached_box.h"
#include "select/dropped_files.h"
#include "select/selector_boxes.h"
#include "select/shown_names.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/short_text.h"
#include "text/text_helpers.h"
#include "text/utf8_text.h"

namespace korvaxi {
namespace {

// The list fills the rows between the column header and the key help.
constexpr std::size_t kListRows = 21;
constexpr std::size_t kLineWidth = 78;
constexpr std::uint8_t kMarkerUp = 0x1E;
constexpr std::uint8_t kMarkerDown = 0x1F;
// A marked file shows this before its name, so that it stands out without colours too.
constexpr char kMarkChar = '*';
// A file attached already: a check mark (code page 437) in the blank before its attributes.
constexpr char kAttachedMark = '\xFB';
constexpr std::size_t kAttributeLetters = 4;
constexpr int kBottomRow = 24;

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

// The title once more when the directory has been read, where its path shows as the host
// spells it: over the top frame line from the title's column to the corner, as the box
// drew it, for a title of fewer cells than before.
void DrawShownTitle(Screen& screen, const DialogColours& colours, const SelectorState& state) {
  std::vector<platform::Cell> path = ShownDirectoryCells(state);
  if (path.empty()) return;
  constexpr int kTitleColumn = 5;
  constexpr std::uint8_t kLine = 0xC4, kCorner = 0xBF;  // ─ ┐ of the single-line frame
  std::vector<platform::Cell> row(platform::kScreenColumns - kTitleColumn,
                                  platform::Cell{kLine, colours.FrameColour});
  row.back().ch = kCorner;
  std::vector<platform::Cell> title;
  for (char ch : std::string_view(" Directory ")) title.push_back({static_cast<std::uint8_t>(ch)});
  title.insert(title.end(), path.begin(), path.end());
  title.push_back({' '});
  for (std::size_t k = 0; k < title.size() && k < row.size(); ++k) {
    row[k] = title[k];
    row[k].attr = colours.FrameColour;
  }
  WriteCellsAt(screen, kTitleColumn, 0, row);
}

// The chosen name under the FILENAMES rule: 1 capitals (umlauts too), 2 small letters A to Z.
std::string ApplyNameMode(const std::string& name, std::uint8_t mode) {
  if (mode == 1) return UpperText(name);
  if (mode == 2) return LowerAsciiText(name);
  return name;
}

// The name the recipient is told, under the same rule: the host's own name as text (a byte
// that is no UTF-8 becomes U+FFFD), or the 8.3 name as listed where the drive has no long
// names.
std::string AnnouncedName(const DirEntry& entry, bool long_names, std::uint8_t mode) {
  std::string text = long_names ? ValidUtf8(entry.HostName) : Cp437TextToUtf8(entry.Name);
  if (mode == 1) return UpperNameUtf8(text);
  if (mode == 2) return LowerAsciiText(text);
  return text;
}

// The file `entry` of `directory` as the encoder takes it.
ChosenFile ChosenOf(SelectContext& context, const std::string& directory,
                    const std::string& host_directory, const DirEntry& entry) {
  const std::uint8_t mode = context.settings.FileNameMode;
  bool long_names = DriveHasLongNames(context.files, directory.empty() ? '\0' : directory[0]);
  return ChosenFile{
      directory + entry.Name, ApplyNameMode(entry.Name, mode),       entry.Size, host_directory,
      entry.HostName,         AnnouncedName(entry, long_names, mode)};
}

ChosenFile TakeQueued(Attachments& attached) {
  ChosenFile next = std::move(attached.Queue.front());
  attached.Queue.pop_front();
  return next;
}

enum class DirectoryExit { kChanged, kChosen, kLeft, kLeftUnsent, kMarkedThenLeft, kDropped };

// A marked row: yellow letters on its background, bright white where they are yellow
// already.
std::uint8_t MarkedColour(std::uint8_t attr) {
  auto marked = static_cast<std::uint8_t>((attr & 0xF0) | 0x0E);
  return marked == attr ? static_cast<std::uint8_t>((attr & 0xF0) | 0x0F) : marked;
}

// While files are marked, the bottom frame line says how many and their size together;
// without marks it is the plain frame line again.
void DrawMarkLine(const SelectorState& state, Screen& screen, const DialogColours& colours) {
  WriteAt(screen, 1, kBottomRow, colours.FrameColour, FillText(0xC4, kLineWidth));
  const std::size_t count = state.Marks.size();
  if (count == 0) return;
  std::string size = FormatSize(MarkedSize(state));
  size.erase(0, size.find_first_not_of(' '));
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "text" + std::string.
  std::string line = " ";
  line += NumberText(static_cast<std::int64_t>(count));
  line += count == 1 ? " Datei markiert (" : " Dateien markiert (";
  line += size;
  line += " Bytes) ";
  WriteAt(screen, 5, kBottomRow, colours.FrameColour, line);
}

// Esc while files are marked asks whether they go with the message: J attaches them and
// then leaves, N leaves without them, Esc stays in the selector. Once the input has ended
// nobody can answer: the selector is left as Esc always left it, without the marks.
std::optional<DirectoryExit> AskAboutMarks(SelectContext& context, const SelectorState& state) {
  std::string question = state.Marks.size() == 1
                             ? std::string("Die markierte Datei vor dem Senden anh\x84ngen? (J/N)")
                             : "Die " + NumberText(static_cast<std::int64_t>(state.Marks.size())) +
                                   " markierten Dateien vor dem Senden anh\x84ngen? (J/N)";
  std::optional<bool> yes = Ask(context.screen, context.colours, question);
  if (!yes) {
    if (NobodyToAnswer(context.screen)) return DirectoryExit::kLeft;
    return std::nullopt;
  }
  return *yes ? DirectoryExit::kMarkedThenLeft : DirectoryExit::kLeft;
}

// Enter on the highlighted entry: a directory is shown next (".." is the parent), a file is
// the choice.
DirectoryExit EnterEntry(SelectorState& state) {
  const std::size_t index = state.CurrentIndex - 1;
  if (!state.Entries.IsDirectory(index)) return DirectoryExit::kChosen;
  std::string_view name = state.Entries.Name(index);
  if (name == "..") {
    state.Directory = DirectoryPart(RemoveBackslash(state.Directory));
    state.Entered.reset();
  } else {
    state.Directory = AddBackslash(state.Directory + std::string(name));
    state.Entered = ListedDirectory{state.Directory, state.HostDirectory,
                                    std::string(state.Entries.HostName(index))};
  }
  return DirectoryExit::kChanged;
}

// Whether the file at `path` may be attached: one that cannot be (a broken link, no
// permission, a FIFO, a file gone since the listing) is refused with its reason, and the
// selector stays as it was, since ending the choice would send the message without what
// the user meant to send; one attached already is attached again only once confirmed.
bool MayAttach(SelectContext& context, const std::string& path, const std::string& host_dir,
               const std::string& host_name) {
  const std::string name = NamePart(path);
  Unattachable why = WhyUnattachable(context.files, path, host_dir, host_name);
  if (why != Unattachable::kNone) {
    ShowRefusal(context.screen, context.colours, name, UnattachableText(why));
    return false;
  }
  if (!context.attached || !IsAttached(*context.attached, path, host_dir, host_name)) return true;
  return Confirm(context.screen, context.colours,
                 "Datei " + ShortenMiddle(name, 30) +
                     " ist schon angeh\x84ngt. Noch einmal anh\x84ngen? (J/N)");
}

// Enter on the highlighted entry, when it is a file that must not be attached as it is.
bool RefusedWhereChosen(SelectContext& context, const SelectorState& state) {
  const DirEntry entry = state.Entries[state.CurrentIndex - 1];
  if (entry.IsDirectory()) return false;
  return !MayAttach(context, state.Directory + entry.Name, state.HostDirectory, entry.HostName);
}

// After the directory is read: the highlight on the entry asked for, else on the first.
void PlaceHighlight(SelectorState& state) {
  state.TopIndex = 1;
  state.CurrentIndex = 1;
  if (state.HighlightName.empty()) return;
  const EntryList& entries = state.Entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (state.HighlightHostName.empty() ? entries.Name(i) == state.HighlightName
                                        : entries.HostName(i) == state.HighlightHostName) {
      state.CurrentIndex = i + 1;
      break;
    }
  }
  state.HighlightName.clear();
  state.HighlightHostName.clear();
  KeepHighlightVisible(state);
}

// The keys that neither move the list nor end the dialog at once: the boxes, the walk to
// the last place and one level up. None while the directory is still shown.
std::optional<DirectoryExit> DialogKey(SelectContext& context, SelectorState& state,
                                       SelectorAction action) {
  switch (action) {
    case SelectorAction::kHelp:
      ShowKeyHelp(context.screen, context.colours);
      break;
    case SelectorAction::kAttached:
      ShowAttachedFiles(context);
      break;
    case SelectorAction::kSearch:
      SearchInNames(context, state);
      break;
    case SelectorAction::kLeaveUnsent:
      if (Confirm(context.screen, context.colours,
                  "Beenden, ohne die Nachricht zu senden? (J/N)")) {
        return DirectoryExit::kLeftUnsent;
      }
      break;
    case SelectorAction::kLastPlace:
      if (context.attached && context.attached->HasLastPlace()) {
        state.Directory = context.attached->LastDirectory;
        state.HighlightName = context.attached->LastName;
        state.HighlightHostName = context.attached->LastHostName;
        return DirectoryExit::kChanged;
      }
      break;
    case SelectorAction::kParent: {
      std::string parent = ParentDirectory(state.Directory);
      if (parent != state.Directory) {
        state.Directory = std::move(parent);
        return DirectoryExit::kChanged;
      }
      break;
    }
    default:
      break;
  }
  return std::nullopt;
}

// Text pasted onto the selector: files dropped on the terminal are attached once confirmed,
// each as if chosen on its own; any other text is passed over.
std::optional<DirectoryExit> TakeDroppedFiles(SelectContext& context, SelectorState& state,
                                              std::string_view pasted) {
  std::vector<MarkedEntry> dropped = DroppedFiles(context.files, pasted);
  if (dropped.empty()) return std::nullopt;
  if (!Confirm(context.screen, context.colours, DroppedFilesQuestion(dropped))) {
    return std::nullopt;
  }
  state.Dropped = std::move(dropped);
  return DirectoryExit::kDropped;
}

// What the dialog does for `action` beyond the redraw; none while the directory is still
// shown.
std::optional<DirectoryExit> ActOnEvent(SelectContext& context, SelectorState& state,
                                        SelectorAction action, const platform::InputEvent& event) {
  switch (action) {
    case SelectorAction::kPaste:
      return TakeDroppedFiles(context, state, event.text);
    case SelectorAction::kEscape:
      if (state.Marks.empty()) return DirectoryExit::kLeft;
      return AskAboutMarks(context, state);
    case SelectorAction::kEnter:
      // With marks, Enter attaches the marked files, each looked at as it comes.
      if (state.Marks.empty() && RefusedWhereChosen(context, state)) return std::nullopt;
      return EnterEntry(state);
    case SelectorAction::kChangeDrive: {
      std::optional<std::string> root = ChangeDrive(context.files, event.key);
      if (!root) return std::nullopt;
      state.Directory = *root;
      context.settings.StartDir = *root;
      return DirectoryExit::kChanged;
    }
    default:
      return DialogKey(context, state, action);
  }
}

// Shows `state.Directory` until the user leaves it: for another directory or drive, with a
// file, or with Esc or F10.
DirectoryExit ShowDirectory(SelectContext& context, SelectorState& state) {
  CenteredBox(context.screen, 80, 25, context.colours.FrameColour);
  DrawFrameTexts(context.screen, context.colours, state.Directory);
  const bool entered = state.Entered && state.Entered->Directory == state.Directory &&
                       !state.Entered->HostDirectory.empty() && !state.Entered->HostName.empty();
  ReadDirectory(context.files, state.Directory, state.Entries, &state.HostDirectory,
                entered ? &*state.Entered : nullptr);
  state.ShownNames =
      context.screen.terminal.ShowsUnicode() &&
      DriveHasLongNames(context.files, state.Directory.empty() ? '\0' : state.Directory[0]);
  DrawShownTitle(context.screen, context.colours, state);
  PlaceHighlight(state);
  DirectoryExit exit = DirectoryExit::kLeft;
  bool mark_line = false;  // the bottom frame line tells of marks
  for (;;) {
    context.screen.SetCursor(1,
                             static_cast<int>(state.CurrentIndex - state.TopIndex) + kFirstListRow);
    DrawEntryList(state, context.screen, context.colours, context.attached);
    if (!state.Marks.empty() || mark_line) {
      DrawMarkLine(state, context.screen, context.colours);
      mark_line = !state.Marks.empty();
    }
    platform::InputEvent event = GetEvent(context.screen);
    SelectorAction action = HandleSelectorEvent(state, event);
    if (action == SelectorAction::kStay) continue;
    std::optional<DirectoryExit> after = ActOnEvent(context, state, action, event);
    if (!after) continue;
    exit = *after;
    break;
  }
  context.page_left_open = exit == DirectoryExit::kLeft && context.keep_page_on_leave;
  if (!context.page_left_open) CloseWindow(context.screen);
  return exit;
}

// The directory shown and the entry highlighted in it, to come back to.
SelectorPlace PlaceOf(const SelectorState& state) {
  SelectorPlace place{state.Directory, {}, {}, {}};
  if (!state.Entries.empty()) {
    const DirEntry& entry = state.Entries[state.CurrentIndex - 1];
    place.Name = entry.Name;
    place.HostName = entry.HostName;
  }
  return place;
}

// The next marked file to attach, each refused as if chosen on its own when it cannot be
// attached; none once the marks are all taken.
std::optional<ChosenFile> NextQueued(SelectContext& context, Attachments& attached) {
  while (!attached.Queue.empty()) {
    ChosenFile next = TakeQueued(attached);
    if (MayAttach(context, next.Path, next.HostDirectory, next.HostName)) return next;
  }
  return std::nullopt;
}

// The selector from its start place until the user leaves it: the file chosen, none after
// Esc or F10; `marked` when the marked files were queued to be attached instead.
std::optional<ChosenFile> ShowSelector(SelectContext& context, Attachments& attached,
                                       bool& marked) {
  SelectorState state(kListRows);
  state.Directory = context.settings.StartDir;
  if (!context.resume.Directory.empty()) {
    state.Directory = std::exchange(context.resume.Directory, {});
    state.HighlightName = context.resume.Name;
    state.HighlightHostName = context.resume.HostName;
    state.Marks = std::move(context.resume.Marks);
  }
  DirectoryExit exit = DirectoryExit::kChanged;
  context.screen.terminal.ReportMouse(true);
  while (exit == DirectoryExit::kChanged) exit = ShowDirectory(context, state);
  context.screen.terminal.ReportMouse(false);
  context.left_unsent = exit == DirectoryExit::kLeftUnsent;
  if (exit == DirectoryExit::kLeft) context.left = PlaceOf(state);
  if (exit == DirectoryExit::kDropped) {
    // Once the dropped files are attached, the selector is back as it was, marks and all.
    for (const MarkedEntry& file : state.Dropped) {
      attached.Queue.push_back(ChosenOf(context, file.Directory, file.HostDirectory, file.Entry));
    }
    context.left = PlaceOf(state);
    context.left.Marks = std::move(state.Marks);
    marked = true;
    return std::nullopt;
  }
  marked = exit == DirectoryExit::kMarkedThenLeft ||
           (exit == DirectoryExit::kChosen && !state.Marks.empty());
  if (marked) {
    for (const MarkedEntry& mark : state.Marks) {
      attached.Queue.push_back(ChosenOf(context, mark.Directory, mark.HostDirectory, mark.Entry));
    }
    attached.LeaveAfterQueue = exit == DirectoryExit::kMarkedThenLeft;
    return std::nullopt;
  }
  if (exit != DirectoryExit::kChosen) return std::nullopt;
  return ChosenOf(context, state.Directory, state.HostDirectory,
                  state.Entries[state.CurrentIndex - 1]);
}

}  // namespace

void DrawEntryList(const SelectorState& state, Screen& screen, const DialogColours& colours,
                   const Attachments* attached) {
  const std::size_t count = state.Entries.size();
  const int last_row = kFirstListRow + static_cast<int>(state.ListRows) - 1;
  std::size_t i = state.TopIndex;
  for (int row = kFirstListRow; row <= last_row && i <= count; ++row, ++i) {
    char marker = ' ';
    if (row == kFirstListRow && state.TopIndex > 1) marker = static_cast<char>(kMarkerUp);
    if (row == last_row && i < count) marker = static_cast<char>(kMarkerDown);
    DirEntry entry = state.Entries[i - 1];
    const bool marked = IsMarked(state, entry);
    // Attached already: a check mark between the size and the attributes.
    const bool checked =
        attached && !entry.IsDirectory() &&
        IsAttached(*attached, state.Directory + entry.Name, state.HostDirectory, entry.HostName);
    std::vector<platform::Cell> name = ShownNameCells(state, entry);
    if (!name.empty()) entry.Name = CellText(name, true);  // as many bytes as cells
    std::string text = EntryText(entry);
    if (marked) text[text.size() - entry.Name.size() - 1] = kMarkChar;
    if (checked) text[text.size() - entry.Name.size() - kAttributeLetters - 2] = kAttachedMark;
    std::string line = PadLine(marker + text);
    std::uint8_t attr = i == state.CurrentIndex ? colours.HighlightColour : colours.TextColour;
    if (marked) attr = MarkedColour(attr);
    if (std::none_of(name.begin(), name.end(), [](const platform::Cell& c) { return c.text[0]; })) {
      WriteAt(screen, 1, row, attr, line);
      continue;
    }
    // The line's cells, the name's own where it stands.
    std::vector<platform::Cell> cells;
    for (char ch : line) cells.push_back({static_cast<std::uint8_t>(ch), attr});
    std::size_t at = 1 + text.size() - entry.Name.size() - (entry.IsDirectory() ? 1 : 0);
    for (std::size_t k = 0; k < name.size(); ++k) {
      cells[at + k] = name[k];
      cells[at + k].attr = attr;
    }
    WriteCellsAt(screen, 1, row, cells);
  }
}

bool IsAttached(const Attachments& attached, const std::string& path,
                const std::string& host_directory, const std::string& host_name) {
  return std::any_of(attached.Files.begin(), attached.Files.end(), [&](const AttachedFile& file) {
    const ChosenFile& chosen = file.File;
    if (!chosen.HostName.empty() && !host_name.empty()) {
      return chosen.HostName == host_name && chosen.HostDirectory == host_directory;
    }
    return chosen.Path == path;
  });
}

std::optional<ChosenFile> SelectFile(SelectContext& context) {
  Attachments none;
  Attachments& attached = context.attached ? *context.attached : none;
  for (;;) {
    if (std::optional<ChosenFile> queued = NextQueued(context, attached)) {
      // A place to come back to after the queue goes on to the next call.
      if (!context.resume.Directory.empty()) context.left = std::exchange(context.resume, {});
      return queued;
    }
    if (std::exchange(attached.LeaveAfterQueue, false)) return std::nullopt;
    bool marked = false;
    std::optional<ChosenFile> chosen = ShowSelector(context, attached, marked);
    if (!marked) return chosen;
  }
}

}  // namespace korvaxi
