#include "select/file_selector.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/fs/host_file_system.h"
#include "select/attached_box.h"
#include "support/fault_file_system.h"
#include "support/temp_dir.h"
#include "support/virtual_terminal.h"

namespace korvaxi {
namespace {

using testing::ScopedTempDir;

// Gives the raw code page bytes of one screen row, without colours, so expected texts spell frame
// characters and umlauts as bytes such as \xC4 or \x81.
std::string RowText(const platform::VideoMemory& video, int row) {
  std::string text;
  for (int column = 0; column < platform::kScreenColumns; ++column) {
    text += static_cast<char>(video.At(column, row).ch);
  }
  return text;
}

// Cuts spaces at the end only. Leading ones stay, because the indent of a directory row and the
// right-aligned numbers are part of what the tests compare.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Text already as long as width comes back unchanged; nothing is cut.
std::string PadTo(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The title on the top frame line: from column 5 up to the frame's horizontal line.
std::string TitleOf(const platform::VideoMemory& video) {
  // Skips the corner, four line characters and nothing more, so the blank on either side of the
  // title stays in the result, as TitleFor expects it.
  std::string row = RowText(video, 0).substr(5);
  return row.substr(0, row.find('\xC4'));
}

// The host file system, except that searches in one directory are refused.
// Drive C: is one temporary directory, D: another, E: a directory that does not exist.
class FileSelector : public ::testing::Test {
 protected:
  // The file systems are stacked here: the host one at the bottom, the refusing one around it, and
  // FileServices on top. The selector gets the top, while tests that ask fs_ directly go past the
  // refusal.
  FileSelector() {
    platform::HostFileSystemOptions options;
    options.drives = {{'C', c_.path().string(), true},
                      {'D', d_.path().string(), true},
                      {'E', (c_.path() / "no-such-medium").string(), true}};
    options.program_file = (c_.path() / "korvaxi").string();
    options.current_directory = c_.path().string();
    fs_ = platform::MakeHostFileSystem(options);
    refusing_ = std::make_unique<testing::FaultFileSystem>(*fs_);
    refusing_->FailPath("C:\\LOCKED\\", platform::kAccessDenied);
    files_ = std::make_unique<FileServices>(*refusing_);
    // Tests that assign their own on_key_wait replace this hook, and titles_ and rows_ then stay
    // empty unless the new hook calls the old one.
    terminal_.on_key_wait = [this](const platform::VirtualTerminal& t) {
      titles_.push_back(TitleOf(t.shown));
      rows_.push_back(ListRows(t.shown));
    };
  }

  // The list rows as shown, each without its marker and the filling spaces.
  static std::vector<std::string> ListRows(const platform::VideoMemory& video) {
    std::vector<std::string> rows;
    // Screen rows 2 to 22 are the 21 list rows; the frame, the column header and the key help lie
    // outside them.
    for (int row = 2; row <= 22; ++row) {
      // Column 0 is the frame and column 1 the marker, so the 77 characters from column 2 end at
      // column 78, just before the right frame in column 79.
      std::string text = Trimmed(RowText(video, row).substr(2, 77));
      // Blank rows are dropped, so an empty list gives an empty vector. An index here equals the
      // list row as long as blanks come only after the last entry.
      if (!text.empty()) rows.push_back(text);
    }
    return rows;
  }

  void Run(const std::string& start_dir, std::vector<std::uint16_t> keys) {
    settings_.StartDir = start_dir;
    terminal_.keys.assign(keys.begin(), keys.end());
    SelectContext context{*files_, screen_, colours_, settings_, &attached_};
    context.message_size = message_size_;
    context.resume = std::exchange(resume_, {});
    before_ = screen_.video;
    chosen_ = SelectFile(context);
    left_unsent_ = context.left_unsent;
    context_left_ = std::move(context.left);
  }
  // The chosen file's path; empty when none was chosen.
  std::string ChosenPath() const { return chosen_ ? chosen_->Path : std::string(); }

  ScopedTempDir c_, d_;
  std::unique_ptr<platform::Host> fs_;
  std::unique_ptr<testing::FaultFileSystem> refusing_;
  std::unique_ptr<FileServices> files_;
  platform::VirtualTerminal terminal_;
  Screen screen_{terminal_};
  DialogColours colours_;
  Settings settings_;
  std::optional<ChosenFile> chosen_;
  Attachments attached_;
  const MessageSize* message_size_ = nullptr;
  SelectorPlace resume_;        // where the next Run starts
  SelectorPlace context_left_;  // where the last Run was left
  bool left_unsent_ = false;
  platform::VideoMemory before_;
  std::vector<std::string> titles_;
  std::vector<std::vector<std::string>> rows_;
};

// The 14 spaces stand for the size and the blank behind it, so the bracket begins under the
// header's "Attr", at screen column 16.
std::string DirLine(const std::string& name) { return std::string(14, ' ') + "[" + name + "]"; }
// Takes the size text from FormatSize itself. SizesBeyondFourGigabytesAreListedAndChosenWhole
// spells a size out in full, so the format is also checked on its own.
std::string FileLine(std::uint64_t size, const std::string& attr, const std::string& name) {
  return FormatSize(size) + " " + attr + " " + name;
}

TEST_F(FileSelector, ScreenLayoutAndTheScreenGivenBack) {
  c_.Write("MAIL/notes.txt", "12345");
  c_.MakeDir("MAIL/FILES");
  platform::VideoMemory first_shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { first_shown = t.shown; };
  Run("C:\\MAIL\\", {kKeyEsc});

  EXPECT_EQ(RowText(first_shown, 0),
            "\xDA\xC4\xC4\xC4\xC4 Directory C:\\MAIL\\ " + std::string(54, '\xC4') + "\xBF");
  EXPECT_EQ(RowText(first_shown, 1),
            "\xB3 Size          Attr Name" + std::string(54, ' ') + "\xB3");
  EXPECT_EQ(RowText(first_shown, 2), "\xB3 " + PadTo(DirLine(".."), 77) + "\xB3");
  EXPECT_EQ(RowText(first_shown, 3), "\xB3 " + PadTo(DirLine("FILES"), 77) + "\xB3");
  EXPECT_EQ(screen_.cursor_column, 1);
  EXPECT_EQ(screen_.cursor_row, 2);
  EXPECT_EQ(RowText(first_shown, 4),
            "\xB3 " + PadTo(FileLine(5, "...A", "notes.txt"), 77) + "\xB3");
  EXPECT_EQ(RowText(first_shown, 5), "\xB3" + std::string(78, ' ') + "\xB3");
  EXPECT_EQ(RowText(first_shown, 23),
            "\xB3 Alt+[Letter] = Change drive    \x19\x18 = Choose file + \x11\xC4\xD9    "
            "<Esc> = Exit        \xB3");
  EXPECT_EQ(RowText(first_shown, 24), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(first_shown.At(5, 0).attr, colours_.FrameColour);
  EXPECT_EQ(first_shown.At(1, 1).attr, colours_.BarColour);
  EXPECT_EQ(first_shown.At(1, 23).attr, colours_.BarColour);
  EXPECT_EQ(first_shown.At(1, 2).attr, colours_.HighlightColour);
  EXPECT_EQ(first_shown.At(1, 3).attr, colours_.TextColour);

  EXPECT_FALSE(chosen_);
  EXPECT_EQ(screen_.chain.size(), 1u);
  EXPECT_EQ(screen_.video.cells, before_.cells);
}

// Scan code in the high byte and a zero low byte: Alt with a letter yields no character, so these
// codes cannot be mistaken for a typed search letter.
constexpr std::uint16_t kAltC = 0x2E00, kAltD = 0x2000, kAltQ = 0x1000;

std::vector<std::string> Names(const EntryList& entries) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < entries.size(); ++i) names.emplace_back(entries.Name(i));
  return names;
}

// The parent entry is sorted like any other directory name: "-dash" comes before ".." because '-'
// is below '.' in ASCII. Code that needs the parent must not expect it at index 0.
TEST_F(FileSelector, ListingPutsDirectoriesFirstAndKeepsHiddenFiles) {
  for (const char* dir : {"MAIL/zeta", "MAIL/-dash", "MAIL/.cache", "MAIL/0x", "MAIL/Alpha"}) {
    c_.MakeDir(dir);
  }
  for (const char* file : {"MAIL/zz.txt", "MAIL/\xC3\xA4rger.txt", "MAIL/.profile",
                           "MAIL/Apfel.txt", "MAIL/\xC3\x84pfel.txt"}) {
    c_.Write(file, "x");
  }
  // Taking away the owner's write permission is what makes the file show the R attribute below.
  std::filesystem::permissions(c_.Write("MAIL/locked.txt", "abc"),
                               std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EntryList entries;
  ReadDirectory(*files_, "C:\\MAIL\\", entries);
  // The last two names are not in the order of their listed bytes, where \x84 would precede \x8E.
  // The UTF-8 names on the host, C3 84 before C3 A4, do give this order.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"-dash", "..", ".cache", "0x", "Alpha",
                                                      "zeta", ".profile", "Apfel.txt", "locked.txt",
                                                      "zz.txt", "\x8Epfel.txt", "\x84rger.txt"}));
  // Stops the test before the fixed indexes below could run past the end: 6 directories with the
  // parent, then 6 files.
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_EQ(EntryText(entries[6]), FileLine(1, ".H.A", ".profile"));
  EXPECT_EQ(EntryText(entries[8]), FileLine(3, "R..A", "locked.txt"));

  // The same list is passed again on purpose: ReadDirectory replaces the old content, otherwise
  // the twelve names from before would still be there.
  ReadDirectory(*files_, "C:\\", entries);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"MAIL"}));  // a root has no ".."
}

TEST_F(FileSelector, LargeDirectoryIsListedWhole) {
  constexpr int kFiles = 5000;
  for (int k = 0; k < 30; ++k) c_.MakeDir("BIG/dir" + std::to_string(100 + k));
  // Long names that share their first characters, as a camera's or a scanner's files do.
  for (int k = 0; k < kFiles; ++k) {
    c_.Write("BIG/scan from monday " + std::to_string(10000 + k) + ".dat", "");
  }
  EntryList entries;
  ReadDirectory(*files_, "C:\\BIG\\", entries);
  ASSERT_EQ(entries.size(), 1u + 30 + kFiles);
  EXPECT_EQ(entries[0].Name, "..");
  EXPECT_EQ(entries[30].Name, "dir129");
  EXPECT_EQ(entries[31].Name, "scan from monday 10000.dat");
  EXPECT_EQ(entries.Name(entries.size() - 1), "scan from monday 14999.dat");

  Run("C:\\BIG\\", {kKeyEnd, kKeyUp, kKeyEnter});
  EXPECT_EQ(ChosenPath(), "C:\\BIG\\scan from monday 14998.dat");
  ASSERT_EQ(rows_.size(), 3u);
  EXPECT_EQ(rows_[2][19], FileLine(0, "...A", "scan from monday 14998.dat"));
}

std::string TitleFor(const std::string& dir) { return " Directory " + dir + " "; }

TEST_F(FileSelector, EnterShowsDirectoriesAndTheParent) {
  c_.MakeDir("MAIL/FILES");
  c_.MakeDir("GAMES");
  // Each newly shown directory starts with the highlight on entry 1. Coming up from MAIL, Enter
  // therefore opens GAMES, the first in the root. Down in GAMES has nowhere to go, as it holds
  // just the parent entry.
  Run("C:\\MAIL\\FILES\\", {kKeyEnter, kKeyEnter, kKeyEnter, kKeyDown, kKeyEnter, kKeyEsc});
  EXPECT_EQ(titles_, (std::vector<std::string>{
                         TitleFor("C:\\MAIL\\FILES\\"), TitleFor("C:\\MAIL\\"), TitleFor("C:\\"),
                         TitleFor("C:\\GAMES\\"), TitleFor("C:\\GAMES\\"), TitleFor("C:\\")}));
  EXPECT_EQ(rows_[2], (std::vector<std::string>{DirLine("GAMES"), DirLine("MAIL")}));
  EXPECT_FALSE(chosen_);
  EXPECT_EQ(settings_.StartDir, "C:\\MAIL\\FILES\\");  // walking does not move the start
}

// The mode changes the letter case of ChosenName and AnnouncedName, umlauts included. Path keeps
// the listed spelling in all three modes, so it still names the file.
TEST_F(FileSelector, ChosenNameFollowsFileNameMode) {
  // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
  // 'b' and 'e' of "ber" would become part of the last escape.
  c_.Write(
      "MAIL/Bericht \xC3\xBC"
      "ber.txt",
      "Hallo");
  struct Case {
    std::uint8_t mode;
    std::string name;
    std::string announced;  ///< UTF-8
  } cases[] = {{0,
                "Bericht \x81"
                "ber.txt",
                "Bericht \xC3\xBC"
                "ber.txt"},
               {1,
                "BERICHT \x9A"
                "BER.TXT",
                "BERICHT \xC3\x9C"
                "BER.TXT"},
               {2,
                "bericht \x81"
                "ber.txt",
                "bericht \xC3\xBC"
                "ber.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    settings_.FileNameMode = c.mode;
    Run("C:\\MAIL\\", {kKeyDown, kKeyEnter});
    EXPECT_EQ(ChosenPath(),
              "C:\\MAIL\\Bericht \x81"
              "ber.txt");
    ASSERT_TRUE(chosen_);
    // In code page 437, \x81 is the small u umlaut and \x9A the capital one; the announced form
    // has the same letters in UTF-8.
    EXPECT_EQ(chosen_->ChosenName, c.name);
    EXPECT_EQ(chosen_->AnnouncedName, c.announced);
    EXPECT_EQ(chosen_->ChosenSize, 5u);
  }
}

// Neither name is valid UTF-8, so each odd byte is listed as \xFE and the two directories look the
// same. The selector must go by the entry picked, not by its shown name.
TEST_F(FileSelector, EachOfTwoDirectoriesThatShowAlikeIsShownAsItself) {
  c_.Write("MAIL/Gr\xF6\xDF/first.txt", "1");
  c_.Write("MAIL/Gr\xFC\xDF/second.txt", "22");
  // [..], then the two directories, both shown "Gr\xFE\xFE"; a look-up of that name would
  // find the first in byte order both times.
  const std::string alike_directory = "C:\\MAIL\\Gr\xFE\xFE\\";
  std::vector<std::string> chosen;
  // For 2 the keys are Down, Down, Enter, Down, Enter: to the second directory, into it, past its
  // parent entry and onto its one file.
  for (std::size_t downs : {1, 2}) {
    std::vector<std::uint16_t> keys(downs, kKeyDown);
    keys.insert(keys.end(), {kKeyEnter, kKeyDown, kKeyEnter});
    Run("C:\\MAIL\\", keys);
    ASSERT_TRUE(chosen_);
    EXPECT_EQ(ChosenPath(), alike_directory + chosen_->HostName);
    EXPECT_EQ(chosen_->ChosenSize, chosen_->HostName == "first.txt" ? 1u : 2u);
    chosen.push_back(chosen_->HostName);
  }
  // Sorted first, as the test asks that both directories were reached, not which of them is listed
  // first.
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(chosen, (std::vector<std::string>{"first.txt", "second.txt"}));
}

TEST_F(FileSelector, TheChoiceNamesTheHostFileAndTheNameToTell) {
  c_.Write("ODD/a\x01.txt", "1");
  c_.Write("ODD/c\xFF.txt", "2");
  c_.Write("ODD/\xE6\x97\xA5 \xC3\xBC.txt", "3");
  const std::pair<std::string, std::string> expected[] = {
      {"a\x01.txt", "a\x01.txt"},
      {"c\xFF.txt", "c\xEF\xBF\xBD.txt"},  // no UTF-8: told as U+FFFD
      {"\xE6\x97\xA5 \xC3\xBC.txt", "\xE6\x97\xA5 \xC3\xBC.txt"}};
  // Entry 1 is the parent, so k times Down highlights entry k + 1, which is expected[k - 1].
  for (std::size_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    std::vector<std::uint16_t> keys(k, kKeyDown);
    keys.push_back(kKeyEnter);
    Run("C:\\ODD\\", keys);
    ASSERT_TRUE(chosen_);
    EXPECT_EQ(chosen_->HostDirectory, (c_.path() / "ODD").string());
    // HostName has the file's bytes unchanged, even where they are no valid text, so it can open
    // the file on the host.
    EXPECT_EQ(chosen_->HostName, expected[k - 1].first);
    EXPECT_EQ(chosen_->AnnouncedName, expected[k - 1].second);
  }
  // Without long names the 8.3 name as listed is told, from code page 437.
  platform::HostFileSystemOptions options;
  options.drives = {{'C', (c_.path() / "ODD").string(), false}};
  auto short_fs = platform::MakeHostFileSystem(options);
  FileServices short_files(*short_fs);
  // Run is bound to files_, so this dialog over the other file system is set up by hand. ODD is
  // the drive root here and has no parent entry, which is why a single Enter takes the first file.
  settings_.StartDir = "C:\\";
  settings_.FileNameMode = 2;
  terminal_.keys = {kKeyEnter};
  SelectContext context{short_files, screen_, colours_, settings_};
  std::optional<ChosenFile> chosen = SelectFile(context);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->ChosenName, "a\xFE.txt");
  EXPECT_EQ(chosen->AnnouncedName, "a\xE2\x96\xA0.txt");  // the stand-in's glyph
  EXPECT_EQ(chosen->HostName, "a\x01.txt");
}

// A socket at `path`, left in place once its descriptor is closed.
void MakeSocket(const std::filesystem::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof(address.sun_path));
  std::copy_n(path.string().c_str(), path.string().size() + 1, address.sun_path);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
}

// Enter on a file that cannot be attached says why in a box; after a key the selector is
// back with the highlight on that file, and nothing is chosen.
TEST_F(FileSelector, AFileThatCannotBeAttachedIsRefusedWhereItIsChosen) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;  // makes BAD/zz, the last entry
    const char* reason;
  };
  const Case cases[] = {
      {"a broken link", [](const auto& at) { std::filesystem::create_symlink("gone.txt", at); },
       "Die Verkn\x81pfung f\x81hrt zu keiner Datei."},
      {"a link that leads to itself",
       [](const auto& at) { std::filesystem::create_symlink("zz", at); },
       "Die Verkn\x81pfung f\x81hrt zu keiner Datei."},
      {"a FIFO", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       "Das ist keine gew\x94hnliche Datei (eine Pipe, ein Ger\x84t oder ein Socket)."},
      {"a device", [](const auto& at) { std::filesystem::create_symlink("/dev/null", at); },
       "Das ist keine gew\x94hnliche Datei (eine Pipe, ein Ger\x84t oder ein Socket)."},
      {"a socket", [](const auto& at) { MakeSocket(at); },
       "Das ist keine gew\x94hnliche Datei (eine Pipe, ein Ger\x84t oder ein Socket)."},
      {"gone since the listing",
       [this](const auto& at) {
         std::ofstream(at) << "soon gone";
         terminal_.on_key_wait = [at](const platform::VirtualTerminal&) {
           std::filesystem::remove(at);
         };
       },
       "Die Datei gibt es nicht mehr."},
      // Last: the refused opens stay for the rest of the test.
      {"no permission",
       [this](const auto& at) {
         std::ofstream(at) << "secret";
         refusing_->FailReadOpens("BAD\\ZZ", platform::kAccessDenied);
       },
       "Die Datei darf nicht gelesen werden (keine Leseberechtigung)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c_.Write("BAD/a.txt", "good");
    std::filesystem::remove(c_.path() / "BAD" / "zz");
    std::vector<platform::VideoMemory> screens;
    terminal_.on_key_wait = nullptr;
    c.make(c_.path() / "BAD" / "zz");
    auto before_key = terminal_.on_key_wait;
    terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) {
      if (before_key) before_key(t);
      screens.push_back(t.shown);
    };
    Run("C:\\BAD\\", {kKeyEnd, kKeyEnter, kKeyEnter, kKeyEsc});
    EXPECT_FALSE(chosen_);
    ASSERT_EQ(screens.size(), 4u);
    std::string box;
    for (int row = 0; row < platform::kScreenRows; ++row) box += RowText(screens[2], row) + "\n";
    EXPECT_NE(box.find(" Datei nicht anh\x84ngbar "), std::string::npos) << box;
    EXPECT_NE(box.find(c.reason), std::string::npos) << box;
    EXPECT_NE(box.find("Weiter mit beliebiger Taste"), std::string::npos);
    // Back as before Enter: the very screen, the highlight on that file.
    EXPECT_EQ(screens[3].cells, screens[1].cells);
    EXPECT_EQ(screens[3].At(2, 4).attr, colours_.HighlightColour);
    EXPECT_NE(RowText(screens[3], 4).find("zz"), std::string::npos);
    EXPECT_EQ(screen_.chain.size(), 1u);
  }
}

// A highlighted file is not yet a choice: Esc drops it.
TEST_F(FileSelector, EscLeavesWithoutAFile) {
  c_.Write("MAIL/a.txt", "x");
  Run("C:\\MAIL\\", {kKeyDown, kKeyEsc});
  EXPECT_FALSE(chosen_);
}

TEST_F(FileSelector, AltLetterSwitchesToAMappedDrive) {
  c_.Write("MAIL/a.txt", "x");
  d_.Write("on-d.txt", "dd");
  Run("C:\\MAIL\\", {kAltD, kKeyEnter});
  EXPECT_EQ(titles_, (std::vector<std::string>{TitleFor("C:\\MAIL\\"), TitleFor("D:\\")}));
  EXPECT_EQ(ChosenPath(), "D:\\on-d.txt");
  // Unlike walking through directories, switching the drive does move the start directory.
  EXPECT_EQ(settings_.StartDir, "D:\\");
}

TEST_F(FileSelector, AltLetterOfAnUnmappedDriveChangesNothing) {
  c_.Write("MAIL/a.txt", "x");
  c_.Write("MAIL/b.txt", "x");
  // Down reaches a.txt, Alt+Q must leave the highlight there, and the second Down reaches b.txt.
  // Had Alt+Q gone back to entry 1, Enter would choose a.txt.
  Run("C:\\MAIL\\", {kKeyDown, kAltQ, kKeyDown, kKeyEnter});
  EXPECT_EQ(titles_, std::vector<std::string>(4, TitleFor("C:\\MAIL\\")));
  EXPECT_EQ(ChosenPath(), "C:\\MAIL\\b.txt");
  EXPECT_EQ(settings_.StartDir, "C:\\MAIL\\");
}

// Four reasons for a list without entries, not even a parent. Moving and Enter must do nothing,
// and the dialog must still obey Alt+letter and Esc.
TEST_F(FileSelector, EmptyOrUnreadableListsStillLeaveByEscAndAlt) {
  c_.MakeDir("LOCKED/inside");
  c_.Write("LOCKED/file.txt", "x");
  struct Case {
    const char* what;
    std::string dir;
  } cases[] = {{"empty drive root", "D:\\"},
               {"directory refused", "C:\\LOCKED\\"},
               {"drive without its medium", "E:\\"},
               {"missing directory", "C:\\NOWHERE\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    titles_.clear();
    rows_.clear();
    // The first five screens show the start directory, since the fifth is taken before Alt+C acts;
    // the sixth shows the root of C:.
    Run(c.dir, {kKeyPgDn, kKeyEnd, kKeyDown, kKeyEnter, kAltC, kKeyEsc});
    ASSERT_EQ(titles_.size(), 6u);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(titles_[k], TitleFor(c.dir));
      EXPECT_TRUE(rows_[k].empty());
    }
    EXPECT_EQ(titles_[5], TitleFor("C:\\"));
    EXPECT_FALSE(chosen_);
    EXPECT_EQ(settings_.StartDir, "C:\\");
  }
}

TEST_F(FileSelector, DirectoryThatVanishesWhileShownGivesAnEmptyList) {
  c_.MakeDir("MAIL/GONE/deeper");
  bool removed = false;
  // The fixture's own hook is kept and called from the new one; without it titles_ and rows_ would
  // not be filled.
  auto record = terminal_.on_key_wait;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) {
    record(t);
    // Removed at the first wait, when MAIL is already drawn with GONE in it, so the selector then
    // enters a directory that no longer exists.
    if (!removed) std::filesystem::remove_all(c_.path() / "MAIL/GONE");
    removed = true;
  };
  // Down, Enter goes into GONE. The second Enter meets an empty list and does nothing, and Esc
  // leaves.
  Run("C:\\MAIL\\", {kKeyDown, kKeyEnter, kKeyEnter, kKeyEsc});
  ASSERT_EQ(titles_.size(), 4u);
  EXPECT_EQ(titles_[2], TitleFor("C:\\MAIL\\GONE\\"));
  EXPECT_TRUE(rows_[2].empty());
  EXPECT_FALSE(chosen_);
}

TEST_F(FileSelector, LongNamesAndDeepPathsAreChosenWhole) {
  std::string long_dir(100, 'd');
  std::string long_file = std::string(120, 'f') + ".txt";
  std::string deep = "zdeep/";
  // Each level adds 60 letters and a separator, so the five levels make 305 characters after
  // "zdeep/". The z also sorts this directory behind long_dir, which must be entry 1 for the first
  // Enter below.
  for (int level = 0; level < 5; ++level) deep += std::string(60, char('a' + level)) + "/";
  c_.Write(long_dir + "/" + long_file, "12");
  c_.Write(deep + "end.txt", "123");

  Run("C:\\", {kKeyEnter, kKeyDown, kKeyEnter});
  std::string path = "C:\\" + long_dir + "\\" + long_file;
  EXPECT_EQ(ChosenPath(), path);
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->ChosenName, long_file);
  platform::EntryInfo info;
  // Asked of the host file system directly, to show that the path in full length names a real
  // file.
  EXPECT_EQ(fs_->Stat(path, info), platform::kOk);

  std::string deep_dos = "C:\\" + deep;
  std::replace(deep_dos.begin(), deep_dos.end(), '/', '\\');
  Run(deep_dos, {kKeyDown, kKeyEnter});
  EXPECT_EQ(ChosenPath(), deep_dos + "end.txt");
  // 3 for the drive, 311 for the directories and 7 for the name make 321, more than one length
  // byte can count.
  EXPECT_GT(ChosenPath().size(), 255u);
  EXPECT_EQ(fs_->Stat(ChosenPath(), info), platform::kOk);
  EXPECT_EQ(info.size, 3u);
}

// The files are 1, 2 and 3 bytes long in listing order, so a size tells which file was taken.
TEST_F(FileSelector, NamesWithoutACodePageFormAreShownWithAStandInAndChoosable) {
  c_.Write(
      "ODD/a\x01"
      "b.txt",
      "1");
  c_.Write("ODD/c\xFF.txt", "22");
  c_.Write(
      "ODD/\xC3\xBC"
      "ber.txt",
      "333");
  EntryList entries;
  ReadDirectory(*files_, "C:\\ODD\\", entries);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"..",
                                                      "a\xFE"
                                                      "b.txt",
                                                      "c\xFE.txt",
                                                      "\x81"
                                                      "ber.txt"}));
  for (std::size_t k = 1; k < entries.size(); ++k) {
    SCOPED_TRACE(k);
    std::vector<std::uint16_t> keys(k, kKeyDown);
    keys.push_back(kKeyEnter);
    Run("C:\\ODD\\", keys);
    ASSERT_TRUE(chosen_);
    EXPECT_EQ(chosen_->ChosenSize, k);
    platform::EntryInfo info;
    // The chosen path must lead back to the same host file, also where its name has no code page
    // form.
    ASSERT_EQ(fs_->Stat(ChosenPath(), info), platform::kOk);
    EXPECT_EQ(info.size, k);
  }
}

TEST_F(FileSelector, SizesBeyondFourGigabytesAreListedAndChosenWhole) {
  // Cut to 32 bits this would be 1073741824, so a narrow field anywhere on the way would show.
  constexpr std::uint64_t kSize = 5368709120ull;  // 5 GiB, sparse
  std::filesystem::resize_file(c_.Write("BIG/disk.img", ""), kSize);
  Run("C:\\BIG\\", {kKeyDown, kKeyEnter});
  ASSERT_EQ(rows_.size(), 2u);
  EXPECT_EQ(rows_[0][1], "5.368.709.120 ...A disk.img");
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->ChosenSize, kSize);
}

TEST_F(FileSelector, LinksSortByTheirTargetAndEveryKindShowsItsStatus) {
  c_.MakeDir("KINDS/sub");
  c_.Write("KINDS/plain.txt", "12345");
  std::filesystem::permissions(c_.Write("KINDS/locked.txt", "abc"),
                               std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::filesystem::create_symlink("sub", c_.path() / "KINDS/to sub");
  std::filesystem::create_symlink("plain.txt", c_.path() / "KINDS/to plain");
  std::filesystem::create_symlink("missing", c_.path() / "KINDS/dangling");
  ASSERT_EQ(::mkfifo((c_.path() / "KINDS/pipe").c_str(), 0600), 0);
  Run("C:\\KINDS\\", {kKeyEsc});
  ASSERT_EQ(rows_.size(), 1u);
  EXPECT_EQ(rows_[0],
            (std::vector<std::string>{
                DirLine(".."), DirLine("sub"), DirLine("to sub"), FileLine(0, "..S.", "dangling"),
                FileLine(3, "R..A", "locked.txt"), FileLine(0, "..S.", "pipe"),
                FileLine(5, "...A", "plain.txt"), FileLine(5, "...A", "to plain")}));
}

TEST_F(FileSelector, ARowShowsTheStatusOfItsFileWhenFirstShownAndKeepsIt) {
  for (int k = 0; k < 30; ++k) c_.Write("MANY/f" + std::to_string(100 + k), "x");
  // Before the first key both the first file, already shown, and the last one, not yet
  // shown, grow.
  bool grown = false;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) {
    rows_.push_back(ListRows(t.shown));
    if (!grown) {
      c_.Write("MANY/f100", "xxxx");
      c_.Write("MANY/f129", "xxxxxx");
      grown = true;
    }
  };
  Run("C:\\MANY\\", {kKeyEnd, kKeyHome, kKeyDown, kKeyEnter});
  ASSERT_EQ(rows_.size(), 4u);
  EXPECT_EQ(rows_[0][1], FileLine(1, "...A", "f100"));
  EXPECT_EQ(rows_[1].back(), FileLine(6, "...A", "f129"));
  EXPECT_EQ(rows_[2][1], FileLine(1, "...A", "f100"));
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->Path, "C:\\MANY\\f100");
  EXPECT_EQ(chosen_->ChosenSize, 1u);  // the size the list showed
}

// Typed letters as the keyboard gives them.
constexpr std::uint16_t kTypedJ = 0x246A, kTypedN = 0x316E, kTypedX = 0x2D78, kTypedY = 0x1559;

TEST_F(FileSelector, BackspaceAndLeftGoUpAlsoFromAnUnreadableDirectoryButNotPastTheRoot) {
  c_.MakeDir("LOCKED/inside");
  c_.MakeDir("MAIL/FILES");
  // Backspace leaves the refused directory. At the root, Left keeps it, and so does Tab, as
  // attached_ is still as constructed and holds no last place.
  Run("C:\\LOCKED\\", {kKeyBackspace, kKeyLeft, kKeyTab, kKeyEsc});
  EXPECT_EQ(titles_, (std::vector<std::string>{TitleFor("C:\\LOCKED\\"), TitleFor("C:\\"),
                                               TitleFor("C:\\"), TitleFor("C:\\")}));
  titles_.clear();
  // Left goes up, Down and Right enter FILES again. Up stays on its only entry, the parent, and
  // Right on that goes up once more.
  Run("C:\\MAIL\\FILES\\", {kKeyLeft, kKeyDown, kKeyRight, kKeyUp, kKeyRight, kKeyEsc});
  EXPECT_EQ(titles_,
            (std::vector<std::string>{TitleFor("C:\\MAIL\\FILES\\"), TitleFor("C:\\MAIL\\"),
                                      TitleFor("C:\\MAIL\\"), TitleFor("C:\\MAIL\\FILES\\"),
                                      TitleFor("C:\\MAIL\\FILES\\"), TitleFor("C:\\MAIL\\")}));
  EXPECT_FALSE(chosen_);
}

TEST_F(FileSelector, RightNeverChoosesAFile) {
  c_.Write("MAIL/a.txt", "x");
  Run("C:\\MAIL\\", {kKeyDown, kKeyRight, kKeyEsc});
  EXPECT_EQ(titles_, std::vector<std::string>(3, TitleFor("C:\\MAIL\\")));
  EXPECT_FALSE(chosen_);
}

TEST_F(FileSelector, TabShowsTheLastPlaceOnTheLastFile) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) c_.Write(std::string("MAIL/") + name, "x");
  attached_.LastDirectory = "C:\\MAIL\\";
  attached_.LastName = "b.txt";
  // Enter directly after Tab takes b.txt, so Tab has to place the highlight as well as change the
  // directory.
  Run("C:\\", {kKeyTab, kKeyEnter});
  EXPECT_EQ(ChosenPath(), "C:\\MAIL\\b.txt");
  // A file that is gone since: the first entry.
  attached_.LastName = "gone.txt";
  // With the name gone the highlight is on the parent entry, so Enter goes up to the root instead
  // of choosing. Tab and this step leave StartDir alone.
  Run("C:\\", {kKeyTab, kKeyEnter, kKeyEsc});
  EXPECT_EQ(titles_.back(), TitleFor("C:\\"));
  EXPECT_EQ(settings_.StartDir, "C:\\");
}

TEST_F(FileSelector, BoxesGiveTheSelectorBackAsItWas) {
  c_.Write("MAIL/a.txt", "x");
  c_.Write("MAIL/b.txt", "x");
  std::vector<platform::VideoMemory> shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { shown.push_back(t.shown); };
  // Screen 2 shows the help opened by F1, and screen 3, after the typed x, is the plain selector
  // again. Screen 8 has the attached files, closed by the second Ctrl+D. Screens 10 and 11 both
  // show the question, as x does not answer it and n does.
  Run("C:\\MAIL\\", {kKeyDown, kKeyF1, kTypedX, 0x353F /* ? */, kKeyEsc, kKeyF2, kKeyEsc, kKeyCtrlD,
                     kKeyCtrlD, kKeyF10, kTypedX, kTypedN, kKeyCtrlX, kKeyEsc, kKeyEsc});
  ASSERT_EQ(shown.size(), 15u);
  // Each box closed by the key before: the selector as it was after Down.
  for (std::size_t k : {3u, 5u, 7u, 9u, 12u, 14u}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(shown[k].cells, shown[1].cells);
  }
  EXPECT_NE(shown[2].cells, shown[1].cells);   // the help box stays over a key it ignores
  EXPECT_NE(shown[11].cells, shown[1].cells);  // the question stays until it is answered
  EXPECT_FALSE(chosen_);
  EXPECT_FALSE(left_unsent_);
}

TEST_F(FileSelector, F10WithYesLeavesWithoutSending) {
  // kTypedY and 0x2C59 carry the same character with different scan codes, as keyboard layouts
  // place Y differently; the character has to decide.
  for (std::uint16_t yes : {kTypedJ, kTypedY, std::uint16_t{0x2C59} /* Y */}) {
    Run("C:\\", {kKeyF10, yes});
    EXPECT_FALSE(chosen_);
    EXPECT_TRUE(left_unsent_);
    Run("C:\\", {kKeyCtrlX, yes});
    EXPECT_TRUE(left_unsent_);
  }
  // Run copies the flag from a new context each time, so a plain Esc brings it back to false.
  Run("C:\\", {kKeyEsc});
  EXPECT_FALSE(left_unsent_);
}

// Taking a file back removes its list entry and deletes its part file from the disk.
TEST_F(FileSelector, DelInTheAttachedFilesTakesOneBackOnceConfirmed) {
  c_.Write("MAIL/a.txt", "x");
  for (int n = 1; n <= 3; ++n) {
    std::string name = "KVXMA" + std::to_string(n) + ".TMP";
    c_.Write("TEMP/" + name, "part");
    attached_.Files.push_back(
        AttachedFile{{"C:\\MAIL\\f" + std::to_string(n), "f", 1}, "C:\\TEMP\\" + name});
  }
  std::vector<platform::VideoMemory> shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { shown.push_back(t.shown); };
  // Down goes to file 2, where x is ignored and n, then Esc, turn the question down. Two more
  // Downs stop at file 3, and j confirms there. F2 closes the box and Esc the dialog.
  Run("C:\\MAIL\\", {kKeyF2, kKeyDown, kKeyDel, kTypedX, kTypedN, kKeyDel, kKeyEsc, kKeyDown,
                     kKeyDown, kKeyDel, kTypedJ, kKeyF2, kKeyEsc});
  ASSERT_EQ(attached_.Files.size(), 2u);
  EXPECT_EQ(attached_.Files[0].PartPath, "C:\\TEMP\\KVXMA1.TMP");
  // If either refused question had counted as yes, file 2 would be missing here.
  EXPECT_EQ(attached_.Files[1].PartPath, "C:\\TEMP\\KVXMA2.TMP");
  EXPECT_TRUE(std::filesystem::exists(c_.path() / "TEMP/KVXMA1.TMP"));
  EXPECT_TRUE(std::filesystem::exists(c_.path() / "TEMP/KVXMA2.TMP"));
  EXPECT_FALSE(std::filesystem::exists(c_.path() / "TEMP/KVXMA3.TMP"));
  ASSERT_EQ(shown.size(), 13u);
  EXPECT_EQ(shown.back().cells, shown.front().cells);
  EXPECT_FALSE(chosen_);
}

// The rows of the attached files' box as shown, from its marker column on; the
// highlighted one, when `highlighted` is given, is the row written in that colour.
std::vector<std::string> AttachedRows(const platform::VideoMemory& video,
                                      std::string* highlighted = nullptr,
                                      std::uint8_t highlight_colour = 0) {
  std::vector<std::string> rows;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    std::string text = RowText(video, row).substr(2, 75);
    if (text.find("  f") == std::string::npos) continue;
    rows.push_back(Trimmed(text));
    if (highlighted && video.At(3, row).attr == highlight_colour) *highlighted = rows.back();
  }
  return rows;
}

// The box's line below its list: the files and the size of the message.
std::string TotalLineOf(const platform::VideoMemory& video) {
  for (int row = 0; row < platform::kScreenRows; ++row) {
    std::string text = Trimmed(RowText(video, row).substr(3, 74));
    if (text.find("Nachricht wird") != std::string::npos) return text;
  }
  return "";
}

TEST_F(FileSelector, TheAttachedFilesBoxScrollsWithItsHighlight) {
  for (int n = 1; n <= 14; ++n) {
    std::string number = std::to_string(n);
    attached_.Files.push_back(AttachedFile{{"C:\\f" + number, "f" + number, 1000u * n}, ""});
  }
  std::vector<platform::VideoMemory> shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { shown.push_back(t.shown); };
  std::vector<std::uint16_t> keys = {kKeyF2};
  keys.insert(keys.end(), 13, kKeyDown);
  keys.insert(keys.end(), {kKeyDel, kTypedJ, kKeyEsc, kKeyEsc});
  Run("C:\\", keys);
  ASSERT_EQ(shown.size(), 18u);
  // Twelve rows at a time; the first file is on top until the highlight passes the twelfth.
  // The marker column shows that more rows are below (1Fh) or above (1Eh).
  std::vector<std::string> first = AttachedRows(shown[1]);
  ASSERT_EQ(first.size(), 12u);
  EXPECT_EQ(first[0], "   1          1.000  f1   C:\\");
  EXPECT_EQ(first[11], "\x1F 12         12.000  f12  C:\\");
  std::vector<std::string> last = AttachedRows(shown[14]);
  ASSERT_EQ(last.size(), 12u);
  EXPECT_EQ(last[0], "\x1E  3          3.000  f3   C:\\");
  EXPECT_EQ(last[11], "  14         14.000  f14  C:\\");
  // The last file taken back: twelve rows still, the last one the new last file.
  std::vector<std::string> after = AttachedRows(shown[16]);
  ASSERT_EQ(after.size(), 12u);
  EXPECT_EQ(after[0], "\x1E  2          2.000  f2   C:\\");
  EXPECT_EQ(after[11], "  13         13.000  f13  C:\\");
  EXPECT_EQ(attached_.Files.size(), 13u);
}

TEST_F(FileSelector, TheAttachedFilesBoxPagesAndTellsTheMessagesSize) {
  for (int n = 1; n <= 30; ++n) {
    std::string number = std::to_string(n);
    attached_.Files.push_back(AttachedFile{{"C:\\DOCS\\f" + number, "f" + number, 1u}, "", 10});
  }
  // 1000 bytes beside the parts, and one LEN line: LEN: 300 and its line end are 10 more.
  const MessageSize size{true, 1000, 0, 1};
  message_size_ = &size;
  std::vector<platform::VideoMemory> shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { shown.push_back(t.shown); };
  Run("C:\\", {kKeyF2, kKeyPgDn, kKeyEnd, kKeyPgUp, kKeyHome, kKeyPgUp, kKeyEsc, kKeyEsc});
  ASSERT_EQ(shown.size(), 8u);
  const char* expected[] = {"f1 ", "f13", "f30", "f18", "f1 ", "f1 "};
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(k);
    std::string highlighted;
    AttachedRows(shown[k + 1], &highlighted, colours_.HighlightColour);
    EXPECT_NE(highlighted.find(std::string("  ") + expected[k] + "  C:\\DOCS\\"), std::string::npos)
        << highlighted;
  }
  // The highlight fills its row from frame to frame (the box spans columns 1 to 78).
  int highlighted_row = -1;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    if (shown[1].At(3, row).attr == colours_.HighlightColour) highlighted_row = row;
  }
  ASSERT_GE(highlighted_row, 0);
  EXPECT_EQ(shown[1].At(2, highlighted_row).attr, colours_.HighlightColour);
  EXPECT_EQ(shown[1].At(77, highlighted_row).attr, colours_.HighlightColour);
  EXPECT_EQ(shown[1].At(78, highlighted_row).attr, colours_.FrameColour);
  EXPECT_EQ(TotalLineOf(shown[1]),
            "30 Dateien angeh\x84ngt, die Nachricht wird 1.310 Bytes gro\xE1.");
  // Without files the size is told too; without a size known, nothing is.
  attached_.Files.clear();
  shown.clear();
  Run("C:\\", {kKeyF2, kKeyEsc, kKeyEsc});
  EXPECT_EQ(TotalLineOf(shown[1]), "Die Nachricht wird 1.008 Bytes gro\xE1.");  // LEN: 0
}

TEST(ShortenMiddle, KeepsTheStartAndTheLongerEnd) {
  const std::tuple<std::string_view, std::size_t, std::string_view> cases[] = {
      {"C:\\FILES\\", 20, "C:\\FILES\\"},
      {"C:\\FILES\\", 9, "C:\\FILES\\"},
      {"C:\\HOME\\ANN\\PROJEKTE\\2026\\FOTOS\\", 20, "C:\\HO...\\2026\\FOTOS\\"},
      {"abcdef", 4, "...f"},
      {"abcdef", 3, "abc"},
  };
  for (const auto& [text, width, shortened] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ShortenMiddle(text, width), shortened);
    EXPECT_LE(ShortenMiddle(text, width).size(), width);
  }
}

constexpr std::uint16_t kSpace = 0x3920;

// Marked files show a star before the name and their own colour, the bottom frame line
// counts them, and marks stay while other directories are shown. Enter hands them over in
// the order marked: this call and the next ones yield one each without showing the
// selector, then it is shown again as before.
TEST_F(FileSelector, MarkedFilesAreHandedOverInTheOrderMarked) {
  c_.Write("MAIL/a.txt", "12345");
  c_.Write("MAIL/b.txt", "1234567");
  c_.Write("MAIL/FILES/c.txt", std::string(1000, 'c'));
  colours_.TextColour = 0x1F;
  colours_.HighlightColour = 0x2E;
  std::vector<platform::VideoMemory> shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { shown.push_back(t.shown); };
  // .., FILES, a.txt, b.txt: b marked, then c in FILES, then a back in MAIL.
  Run("C:\\MAIL\\", {kKeyEnd, kKeyIns, kKeyHome, kKeyDown, kKeyEnter, kKeyDown, kSpace, kKeyHome,
                     kKeyEnter, kKeyDown, kKeyDown, kSpace, kKeyEnter});
  ASSERT_EQ(shown.size(), 13u);
  const std::string frame(78, '\xC4');
  EXPECT_EQ(RowText(shown[1], 24).substr(1, 78), frame);
  auto mark_line = [](const std::string& text) {
    return std::string(4, '\xC4') + text + std::string(74 - text.size(), '\xC4');
  };
  EXPECT_EQ(RowText(shown[2], 24).substr(1, 78), mark_line(" 1 Datei markiert (7 Bytes) "));
  EXPECT_EQ(shown[2].At(5, 24).attr, colours_.FrameColour);
  // b.txt on row 5, marked and highlighted; a.txt on row 4 neither.
  EXPECT_EQ(Trimmed(RowText(shown[2], 5).substr(2, 77)), FormatSize(7) + " ...A*b.txt");
  EXPECT_EQ(shown[2].At(3, 5).attr, 0x2F);
  EXPECT_EQ(shown[2].At(3, 4).attr, 0x1F);
  EXPECT_EQ(RowText(shown[7], 24).substr(1, 78), mark_line(" 2 Dateien markiert (1.007 Bytes) "));
  // Back in MAIL: b.txt still marked, not highlighted.
  EXPECT_EQ(Trimmed(RowText(shown[9], 5).substr(2, 77)), FormatSize(7) + " ...A*b.txt");
  EXPECT_EQ(shown[9].At(3, 5).attr, 0x1E);
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->Path, "C:\\MAIL\\b.txt");
  ASSERT_EQ(attached_.Queue.size(), 2u);
  EXPECT_FALSE(attached_.LeaveAfterQueue);
  shown.clear();
  std::vector<std::string> next;
  for (int k = 0; k < 2; ++k) {
    Run("C:\\", {});
    ASSERT_TRUE(chosen_);
    next.push_back(chosen_->Path);
    EXPECT_EQ(chosen_->ChosenName, NamePart(chosen_->Path));
  }
  EXPECT_EQ(next, (std::vector<std::string>{"C:\\MAIL\\FILES\\c.txt", "C:\\MAIL\\a.txt"}));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(attached_.Queue.size(), 0u);
  // The marks are gone: the selector shows itself again, without marks.
  Run("C:\\MAIL\\", {kKeyEsc});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(RowText(shown[0], 24).substr(1, 78), frame);
  EXPECT_FALSE(chosen_);
}

// A file attached already shows a check mark before its attributes, apart from the star of a
// mark; Enter on it asks first, N stays, J chooses it again, and a marked one asks as it
// comes.
TEST_F(FileSelector, AFileAttachedAlreadyIsCheckedAndChosenAgainOnlyOnceConfirmed) {
  c_.Write("MAIL/a.txt", "12345");
  c_.Write("MAIL/b.txt", "1234567");
  Run("C:\\MAIL\\", {kKeyDown, kKeyEnter});
  ASSERT_TRUE(chosen_);
  attached_.Files.push_back(AttachedFile{*chosen_, "C:\\TEMP\\KVXMA1.TMP"});
  std::vector<platform::VideoMemory> shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { shown.push_back(t.shown); };
  Run("C:\\MAIL\\", {kKeyDown, kKeyEnter, kTypedN, kSpace, kKeyUp, kKeyEnter, kTypedJ});
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(Trimmed(RowText(shown[0], 3).substr(2, 77)), FormatSize(5) + "\xFB...A a.txt");
  EXPECT_EQ(Trimmed(RowText(shown[0], 4).substr(2, 77)), FormatSize(7) + " ...A b.txt");
  const std::string question = "Datei a.txt ist schon angeh\x84ngt. Noch einmal anh\x84ngen? (J/N)";
  EXPECT_NE(RowText(shown[2], 12).find(question), std::string::npos);
  EXPECT_EQ(shown[3].cells, shown[1].cells);  // N: the selector as it was
  EXPECT_EQ(Trimmed(RowText(shown[4], 3).substr(2, 77)), FormatSize(5) + "\xFB...A*a.txt");
  // Enter with the mark: the marked file comes from the queue and asks first; J takes it.
  EXPECT_NE(RowText(shown[6], 12).find(question), std::string::npos);
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->Path, "C:\\MAIL\\a.txt");
}

platform::InputEvent Pasted(std::string text) {
  platform::InputEvent paste;
  paste.kind = platform::InputEvent::Kind::kPaste;
  paste.text = std::move(text);
  return paste;
}

// Files dropped on the selector are named in a question; N or Esc keep the selector as it
// was, J hands them over one per call, as chosen on their own, and then the selector is back
// where it was, its marks kept. A paste of any other text opens nothing.
TEST_F(FileSelector, FilesDroppedOnTheSelectorAreAttachedOnceConfirmed) {
  c_.Write("MAIL/a.txt", "12345");
  c_.Write("MAIL/b.txt", "1234567");
  c_.Write("DOCS/c.txt", "123");
  const std::string pasted =
      "'" + (c_.path() / "DOCS/c.txt").string() + "' " + (c_.path() / "MAIL/a.txt").string() + "\n";
  std::vector<platform::VideoMemory> shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { shown.push_back(t.shown); };
  terminal_.events = {Pasted("telefon"),
                      Pasted("/no/such/file.txt"),
                      Pasted(pasted),
                      platform::InputEvent::Key(kTypedN),
                      Pasted(pasted),
                      platform::InputEvent::Key(kKeyEsc),
                      platform::InputEvent::Key(kKeyDown),
                      platform::InputEvent::Key(kSpace),
                      Pasted(pasted),
                      platform::InputEvent::Key(kTypedJ)};
  Run("C:\\MAIL\\", {});
  ASSERT_EQ(shown.size(), 10u);
  for (std::size_t k : {1u, 2u, 4u, 6u}) EXPECT_EQ(shown[k].cells, shown[0].cells) << k;
  std::string box;
  for (int row = 0; row < platform::kScreenRows; ++row) box += Trimmed(RowText(shown[3], row));
  EXPECT_NE(box.find("C:\\DOCS\\c.txt"), std::string::npos);
  EXPECT_NE(box.find("C:\\MAIL\\a.txt"), std::string::npos);
  EXPECT_NE(box.find("Diese 2 Dateien anh\x84ngen? (J/N)"), std::string::npos);
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->Path, "C:\\DOCS\\c.txt");
  EXPECT_EQ(chosen_->ChosenSize, 3u);
  EXPECT_EQ(chosen_->HostName, "c.txt");
  SelectorPlace left = std::move(context_left_);
  // The second comes at the next call, which hands the place on.
  shown.clear();
  resume_ = left;
  Run("C:\\", {});
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->Path, "C:\\MAIL\\a.txt");
  EXPECT_TRUE(shown.empty());
  // Then the selector is back on a.txt in C:\MAIL\, a.txt still marked.
  resume_ = std::move(context_left_);
  Run("C:\\", {kKeyEsc, kTypedN});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(TitleOf(shown[0]), TitleFor("C:\\MAIL\\"));
  EXPECT_EQ(Trimmed(RowText(shown[0], 3).substr(2, 77)), FormatSize(5) + " ...A*a.txt");
  EXPECT_EQ(shown[0].At(3, 4).attr, colours_.HighlightColour);  // b.txt, as it was left
}

// Esc with marks asks first: J attaches them and then leaves, N leaves without them, Esc
// goes back to the selector with the marks.
TEST_F(FileSelector, EscWithMarksAsksWhetherToAttachThemFirst) {
  c_.Write("MAIL/a.txt", "x");
  c_.Write("MAIL/b.txt", "y");
  Run("C:\\MAIL\\", {kKeyDown, kSpace, kSpace, kKeyEsc, kKeyEsc, kKeyEsc, kTypedJ});
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->Path, "C:\\MAIL\\a.txt");
  EXPECT_TRUE(attached_.LeaveAfterQueue);
  Run("C:\\MAIL\\", {});
  ASSERT_TRUE(chosen_);
  EXPECT_EQ(chosen_->Path, "C:\\MAIL\\b.txt");
  std::vector<platform::VideoMemory> shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { shown.push_back(t.shown); };
  Run("C:\\MAIL\\", {});
  EXPECT_FALSE(chosen_);
  EXPECT_FALSE(left_unsent_);
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(attached_.LeaveAfterQueue);

  Run("C:\\MAIL\\", {kKeyDown, kSpace, kKeyEsc, kTypedX, kTypedN});
  EXPECT_FALSE(chosen_);
  EXPECT_TRUE(attached_.Queue.empty());
  EXPECT_FALSE(attached_.LeaveAfterQueue);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_NE(
      Trimmed(RowText(shown[3], 12)).find("Die markierte Datei vor dem Senden anh\x84ngen? (J/N)"),
      std::string::npos);
}

// In the search box, Down and Ctrl-N find the next match, Up and Ctrl-P the previous one,
// round the end of the list; the box says when no name holds the text, and Enter keeps the
// highlight.
TEST_F(FileSelector, TheSearchBoxGoesOnToTheNextAndThePreviousMatch) {
  for (const char* name : {"alt.txt", "beta.txt", "halt.txt", "salto.txt"}) {
    c_.Write(std::string("MAIL/") + name, "x");
  }
  std::vector<platform::VideoMemory> shown;
  terminal_.on_key_wait = [&](const platform::VirtualTerminal& t) { shown.push_back(t.shown); };
  // .., alt, beta, halt, salto: "al" is held by alt, halt and salto.
  const std::uint16_t typed_a = 0x1E61, typed_l = 0x266C, typed_q = 0x1071;
  Run("C:\\MAIL\\", {0x352F /* / */, typed_a, typed_l, kKeyDown, kKeyCtrlN, kKeyDown, kKeyUp,
                     kKeyCtrlP, typed_q, kKeyDown, kKeyBackspace, kKeyEnter, kKeyEnter});
  ASSERT_EQ(shown.size(), 13u);
  auto highlighted = [&](const platform::VideoMemory& video) {
    for (int row = 2; row <= 22; ++row) {
      if (video.At(3, row).attr == colours_.HighlightColour) return Trimmed(RowText(video, row));
    }
    return std::string();
  };
  // Backspace searches from the top again, as every change of the text does.
  const char* expected[] = {"[..]",       "[..]",     " alt.txt",   " alt.txt",  " halt.txt",
                            " salto.txt", " alt.txt", " salto.txt", " halt.txt", " halt.txt",
                            " halt.txt",  " alt.txt", " alt.txt"};
  for (std::size_t k = 0; k < shown.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(highlighted(shown[k]).find(expected[k]), std::string::npos) << highlighted(shown[k]);
    bool none = RowText(shown[k], 22).find(" kein Treffer ") != std::string::npos;
    EXPECT_EQ(none, k == 9 || k == 10);  // "alq" and Down on it
  }
  EXPECT_EQ(ChosenPath(), "C:\\MAIL\\alt.txt");
}

}  // namespace
}  // namespace korvaxi
