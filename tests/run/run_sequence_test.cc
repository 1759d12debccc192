// Whole runs over a real XP directory: what reaches the import directory and what stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/version.h"
#include "run/work_files.h"
#include "screen/keyboard.h"
#include "support/fault_file_system.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::Lines;
using testing::Split;
using testing::XpDir;

// Plays runs from the first key to the delivered file. A test puts a message into TEMP and files
// into FILES, queues the keys, lets the run go to its end, then reads back AUTOEXEC, TEMP, the
// console and the diagnostics. The directories are real, while screen and keyboard are a
// VirtualTerminal whose on_key_wait hook sees the screen at the moment a key is asked for. Where
// reading or writing has to fail, a FaultFileSystem stands between the run and the host. Files,
// keys, hooks and faults must therefore be in place before the run starts. TextPart and kClosing
// frame the expected body, and ExpectTrueLength checks its declared size.
const std::string kClosing = "--Next_Part_KORVAXI--\r\n";

// Builds what stands before the text itself: preamble, boundary and part header. The empty last
// entry gives the line that ends the part header, so a caller appends the text and then kClosing.
// With CRLF on every line this is 146 bytes for us-ascii and 148 for iso-8859-1, whose name is two
// letters longer.
std::string TextPart(bool ascii) {
  return Lines({"This is a multi-part message in MIME format.", "--Next_Part_KORVAXI",
                ascii ? "Content-Type: text/plain; charset=us-ascii"
                      : "Content-Type: text/plain; charset=iso-8859-1",
                ascii ? "Content-Transfer-Encoding: 7bit" : "Content-Transfer-Encoding: 8bit", ""});
}

using testing::RowText;
using testing::ScreenText;

// LEN must be the count of the bytes after the header's empty line.
void ExpectTrueLength(const testing::Delivered& message) {
  // A failed ASSERT leaves only this helper, not the test that called it, so callers go on to
  // their next check.
  ASSERT_TRUE(message.complete);
  EXPECT_EQ(message.Value("LEN"), std::to_string(message.body.size()));
}

// Esc as the only key means no file is chosen. The body is compared byte for byte, once for each
// setting of the conversion.
TEST(Run, LeavingAtOnceDeliversTheTextPartAlone) {
  for (const char* conv : {"NO", "YES"}) {
    SCOPED_TRACE(conv);
    XpDir xp(testing::Ini(conv));
    xp.SetMessage(testing::Message("Hallo Welt\r\n"));
    testing::RunOutcome outcome = xp.Run({kEsc});
    EXPECT_EQ(outcome.exit_code, 0);
    // Searching backwards from position 0 can match only at the start, so 0 means that the console
    // begins with the banner.
    EXPECT_EQ(outcome.console.rfind(KORVAXI_BANNER, 0), 0u);
    EXPECT_EQ(xp.Names("AUTOEXEC"), std::vector<std::string>{"BOXA.IPS"});
    EXPECT_TRUE(xp.Names("TEMP").empty());
    testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
    ExpectTrueLength(out);
    // YES has the text sent as 7-bit us-ascii, NO leaves it 8-bit iso-8859-1.
    bool ascii = conv[0] == 'Y';
    // "Hallo Welt" and its CRLF are 12 bytes. The frame is 146 + 23 for the closing boundary = 169
    // in us-ascii and 148 + 23 = 171 otherwise, so LEN is 181 or 183. A change to the wording of
    // the frame must change these numbers too.
    EXPECT_EQ(out.Value("LEN"), std::to_string(12 + (ascii ? 169 : 171)));
    EXPECT_EQ(out.body, TextPart(ascii) + "Hallo Welt\r\n" + kClosing);
    // The message ID only has to begin with the prefix; what follows it is left open.
    EXPECT_NE(out.Value("MID").rfind("kvxm", 0), std::string::npos);
    EXPECT_EQ(out.Value("X-XP-BOX"), "BOXA");
  }
}

TEST(Run, AttachmentsFollowTheTextInTheOrderChosen) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  // Contents that text handling would damage: a NUL in the middle (hence the explicit length 10),
  // bytes of 0xFF over many lines of output, and a Ctrl-Z, DOS's end-of-file mark, before a lone
  // CR at the end.
  std::vector<std::string> contents = {std::string("first\0file", 10), std::string(5000, '\xFF'),
                                       "\r\n\x1A third \r"};
  xp.Write("FILES/A.TXT", contents[0]);
  xp.Write("FILES/B.BIN", contents[1]);
  xp.Write("FILES/C.DAT", contents[2]);
  platform::VirtualTerminal terminal;
  // The list starts on "..": the files follow in name order.
  xp.Run({kDown, kEnter, kDown, kDown, kEnter, kDown, kDown, kDown, kEnter, kEsc}, nullptr,
         &terminal);
  // Three files at 500 ms each, the time the "Datei kodiert." notice stays up after a success.
  EXPECT_EQ(terminal.paused_ms, 1500);
  testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  ExpectTrueLength(out);
  std::vector<std::string> parts;
  const std::string boundary = "--Next_Part_KORVAXI";
  // Cuts the body at the boundaries, keeping what stands before each one. The closing boundary
  // begins with the same letters, so it ends the third attachment; what follows it is not kept.
  for (std::size_t at = 0, next; (next = out.body.find(boundary, at)) != std::string::npos;
       at = next + boundary.size()) {
    parts.push_back(out.body.substr(at, next - at));
  }
  ASSERT_EQ(parts.size(), 5u);  // preamble, text, three attachments
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Entries 0 and 1 are the preamble and the text, so attachment i is entry i + 2.
    const std::string& part = parts[i + 2];
    EXPECT_NE(part.find(std::string(1, "ABC"[i]) + "."), std::string::npos);
    // The first empty line ends the part's own header; the Base64 text starts 4 bytes after it,
    // past both CRLFs.
    EXPECT_EQ(testing::DecodeBase64(part.substr(part.find("\r\n\r\n") + 4)), contents[i]);
  }
  EXPECT_TRUE(xp.Names("TEMP").empty());
}

// Directories written relative to XP's directory: the long-name opening would expand them
// from the drive's root (dropping the leading dot), away from the work files; they must
// all stay in XP's directory, and an attachment must reach the message.
TEST(Run, RelativeDirectoriesStayInXpsDirectory) {
  // Laid out by hand, because this test needs XP's directory below the drive's root, with
  // directories of the same names beside it.
  testing::ScopedTempDir root;
  root.Write("XP/KORVAXI.INI",
             "SOURCEDIR=FILES\r\nAUTOEXECDIR=.\\AUTOEXEC\r\nXPTEMPDIR=.\\TEMP\r\n");
  root.Write("XP/TEMP/KVXMMSG.TMP", testing::Message());
  root.MakeDir("XP/AUTOEXEC");
  // Same-named directories at the drive's root, where the wrong expansion would lead.
  root.MakeDir("TEMP");
  root.MakeDir("AUTOEXEC");
  // Has the same name as the right file but other bytes, so only the encoded content checked below
  // tells which of the two was attached.
  root.Write("FILES/A.TXT", "wrong bytes");
  root.Write("XP/FILES/A.TXT", "attached bytes");
  auto fs = platform::MakeHostFileSystem({.drives = {{'C', root.path().string(), true}},
                                          .program_file = (root.path() / "XP/KORVAXI.EXE").string(),
                                          .current_directory = (root.path() / "XP").string()});
  platform::VirtualTerminal terminal;
  terminal.keys = {kDown, kEnter, kEsc};
  {
    // The block ends the life of the exit chain before the results are read, so whatever its
    // destructor still does has been done by then.
    platform::ExitChain exits;
    RunKorvaxi(*fs, terminal, exits);
  }
  SCOPED_TRACE(terminal.console);
  testing::Delivered out = Split(root.Read("XP/AUTOEXEC/BOXA.IPS"));
  ExpectTrueLength(out);
  EXPECT_NE(out.body.find("filename=\"A.TXT\""), std::string::npos);
  EXPECT_NE(out.body.find("YXR0YWNoZWQgYnl0ZXM="), std::string::npos);  // "attached bytes"
  // The decoy directories must be as empty as they were made: neither work file nor message may
  // have gone there.
  EXPECT_TRUE(std::filesystem::is_empty(root.path() / "TEMP"));
  EXPECT_TRUE(std::filesystem::is_empty(root.path() / "AUTOEXEC"));
  EXPECT_TRUE(std::filesystem::is_empty(root.path() / "XP/TEMP"));
}

// The leftovers carry a word that the message lacks, so a run that appended to one of them would
// show it in the result. No file is attached here, yet part files such as KVXMA17.TMP must be gone
// from TEMP too.
TEST(Run, LeftoverWorkFilesAreDeletedBeforeAnythingIsWritten) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  for (const char* name :
       {"KVXMA1.TMP", "KVXMA17.TMP", "KVXHEAD1.TMP", "KVX1.MSG", "KVXBODY.TMP", "KVXHEAD.TMP"}) {
    xp.Write(std::string("TEMP/") + name, "LEFTOVER\r\n");
  }
  xp.Run({kEsc});
  std::string result = xp.Read("AUTOEXEC/BOXA.IPS");
  EXPECT_EQ(result.find("LEFTOVER"), std::string::npos);
  ExpectTrueLength(Split(result));
  EXPECT_TRUE(xp.Names("TEMP").empty());
}

// A header line counts as the length line if it begins with LEN, so "LENGTH: 99" becomes "LEN: n"
// as well. Two such lines are both replaced, and a header without one gets none added.
TEST(Run, LenLinesAreReplacedByTheirFirstThreeLetters) {
  struct Case {
    std::vector<std::string> header;
    int len_lines;
  };
  const std::vector<Case> cases = {
      {{"LENGTH: 99", "X-XP-BOX: BOXA"}, 1},
      {{"LEN: 1", "LEN: 2", "X-XP-BOX: BOXA"}, 2},
      {{"X-XP-BOX: BOXA"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header.front());
    XpDir xp;
    std::vector<std::string> header = {"EMP: a@b", "MID: 1@b"};
    header.insert(header.end(), c.header.begin(), c.header.end());
    header.push_back("");
    xp.SetMessage(Lines(header) + "text\r\n");
    xp.Run({kEsc});
    testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
    int len_lines = 0;
    for (const std::string& line : out.header) {
      EXPECT_NE(line.rfind("LENGTH", 0), 0u);
      // Counts only lines with the true size. ExpectTrueLength would not do here, since the last
      // case has no LEN at all.
      if (line == "LEN: " + std::to_string(out.body.size())) ++len_lines;
    }
    EXPECT_EQ(len_lines, c.len_lines);
  }
}

// A configuration error is shown once and then costs the user the choice of files, not the
// message. Only without an import directory is there nowhere to deliver, and then XP's file must
// stay as it was.
TEST(Run, ConfigurationErrorsAreShownBeforeAnySelector) {
  struct Case {
    const char* name;
    std::string ini;
    const char* shown;
    bool delivered;  // false: no import directory, so XP's message stays
  };
  const std::string dirs =
      "SOURCEDIR=C:\\FILES\r\nAUTOEXECDIR=C:\\AUTOEXEC\r\nXPTEMPDIR=C:\\TEMP\r\n";
  const std::vector<Case> cases = {
      {"missing SOURCEDIR directory",
       "SOURCEDIR=C:\\NOPE\r\nAUTOEXECDIR=C:\\AUTOEXEC\r\nXPTEMPDIR=C:\\TEMP\r\n",
       "fehlerhafte SOURCEDIR-Angabe", true},
      {"no SOURCEDIR line", "AUTOEXECDIR=C:\\AUTOEXEC\r\nXPTEMPDIR=C:\\TEMP\r\n",
       "fehlerhafte SOURCEDIR-Angabe", true},
      {"no KORVAXI.INI", "", "INI-Datei konnte nicht gelesen werden", true},
      {"unknown statement", dirs + "FOO=BAR\r\n", "unbekanntes Kommando in INI-Datei", true},
      {"empty AUTOEXECDIR", dirs + "AUTOEXECDIR=\r\n", "fehlerhafte AUTOEXEDIR-Angabe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp(c.ini);
    const std::string message = testing::Message();
    xp.SetMessage(message);
    platform::VirtualTerminal terminal;
    std::vector<std::string> screens;
    terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
      screens.push_back(ScreenText(t.shown));
    };
    testing::RunOutcome outcome = xp.Run({kEnter, kEnter}, nullptr, &terminal);
    // A delivered message leaves the second Enter unread. Without an import directory there is a
    // second wait for a key, after the failure to deliver.
    ASSERT_EQ(screens.size(), c.delivered ? 1u : 2u);  // the error box, no selector
    EXPECT_NE(screens[0].find(c.shown), std::string::npos) << screens[0];
    EXPECT_EQ(outcome.exit_code, 0);
    if (c.delivered) {
      ExpectTrueLength(Split(xp.Read("AUTOEXEC/BOXA.IPS")));
      EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
    } else {
      EXPECT_TRUE(xp.Names("AUTOEXEC").empty());
      EXPECT_EQ(xp.MessageFile(), message);
      EXPECT_NE(outcome.console.find("Fehler beim Ablegen der Nachricht.\r\n"), std::string::npos);
    }
  }
}

TEST(Run, WithoutATerminalNothingIsChosenAndTheMessageGoes) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  platform::VirtualTerminal terminal;
  // The queued keys would choose A.TXT if they were read. The exact body below shows that they
  // were not.
  terminal.interactive = false;
  xp.Write("FILES/A.TXT", "a");
  xp.Run({kDown, kEnter}, nullptr, &terminal);
  testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  ExpectTrueLength(out);
  EXPECT_EQ(out.body, TextPart(false) + "Hallo Welt\r\n" + kClosing);
}

TEST(Run, TheRootOfTheCurrentDriveServesAsSourceDirectory) {
  // SOURCEDIR=\ and an empty value both name the root; the selector starts there and a
  // file in it is attached.
  for (const char* statement : {"SOURCEDIR=\\\r\n", "SOURCEDIR=\r\n"}) {
    SCOPED_TRACE(statement);
    XpDir xp(testing::Ini("NO", statement));
    xp.SetMessage(testing::Message());
    xp.Write("ROOT.TXT", "in the root");
    // The low byte, 0x72, is the ASCII letter r. Going to the file by its letter spares counting
    // kDown steps past the directories that share the root.
    constexpr std::uint16_t kLetterR = 0x1372;
    testing::RunOutcome outcome = xp.Run({kLetterR, kEnter, kEsc});
    EXPECT_TRUE(outcome.diagnostics.empty());
    testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
    ExpectTrueLength(out);
    EXPECT_NE(out.body.find("filename=\"ROOT.TXT\""), std::string::npos);
  }
}

// The temporary directory fills while a file is encoded: standard error names the part file
// as the host knows it and the cause the writer met, not only its DOS path.
TEST(Run, APartFileOnAFullDiskIsNamedWithItsHostPathAndTheCause) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("FILES/A.BIN", std::string(5000, 'a'));
  auto host = xp.MakeFileSystem();
  testing::FaultFileSystem faults(*host);
  // The 5000 bytes of the file become 6668 Base64 characters, well past the 1000 allowed, so the
  // disk fills in the middle of the part file.
  faults.FillDiskAfter(1000, "KVXMA1");
  testing::RunOutcome outcome = xp.Run({kDown, kEnter, kEnter, kEsc}, &faults);
  const std::string line =
      "cannot write " + xp.Host("TEMP/KVXMA1.TMP").string() + ": the disk is full";
  // Looked for anywhere in the list, because further diagnostics may follow the cause.
  EXPECT_NE(std::find(outcome.diagnostics.begin(), outcome.diagnostics.end(), line),
            outcome.diagnostics.end())
      << ::testing::PrintToString(outcome.diagnostics);
  ExpectTrueLength(Split(xp.Read("AUTOEXEC/BOXA.IPS")));  // delivered without the file
}

TEST(Run, AFileThatCannotBeOpenedIsRefusedWhereChosenAndTheChoiceGoesOn) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("FILES/A.TXT", "good");
  std::filesystem::create_symlink("gone.txt", xp.Host("FILES/B.TXT"));
  platform::VirtualTerminal terminal;
  std::vector<std::string> screens;
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
    screens.push_back(ScreenText(t.shown));
  };
  // B.TXT: its box and a key; then A.TXT is attached, and Esc sends.
  testing::RunOutcome outcome =
      xp.Run({kDown, kDown, kEnter, kEnter, kKeyUp, kEnter, kEsc}, nullptr, &terminal);
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_NE(screens[3].find("Die Verkn\x81pfung f\x81hrt zu keiner Datei."), std::string::npos);
  for (const std::string& screen : screens)
    EXPECT_EQ(screen.find("Es trat ein Fehler auf"), std::string::npos);
  EXPECT_EQ(outcome.console, KORVAXI_BANNER "\r\n");
  EXPECT_TRUE(outcome.diagnostics.empty());
  testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  ExpectTrueLength(out);
  EXPECT_NE(out.body.find("A.TXT"), std::string::npos);
  EXPECT_EQ(out.body.find("B.TXT"), std::string::npos);
  EXPECT_TRUE(xp.Names("TEMP").empty());
}

TEST(Run, AnAttachmentThatCannotBeReadEndsTheChoiceButNotTheDelivery) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("FILES/A.TXT", "good");
  xp.Write("FILES/B.TXT", "unreadable");
  auto host = xp.MakeFileSystem();
  testing::FaultFileSystem faults(*host);
  // It opens, but its first read fails: what is found once the file is open ends the choice.
  faults.FailReadsAfter(0, platform::kNotReady, "FILES\\B.TXT");
  platform::VirtualTerminal terminal;
  std::vector<std::string> screens;
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
    screens.push_back(ScreenText(t.shown));
  };
  testing::RunOutcome outcome =
      xp.Run({kDown, kEnter, kDown, kDown, kEnter, kEnter, kEnter}, &faults, &terminal);
  ASSERT_FALSE(screens.empty());
  EXPECT_NE(screens.back().find("Fehler beim Lesen der Datei"), std::string::npos);
  EXPECT_EQ(terminal.paused_ms, 500);  // "Datei kodiert." after A alone, none before the box
  // After the delivery the console and standard error name the file the message lacks.
  EXPECT_EQ(outcome.console,
            KORVAXI_BANNER "\r\nDie Nachricht ist ohne diese Datei abgelegt: C:\\FILES\\B.TXT\r\n");
  ASSERT_FALSE(outcome.diagnostics.empty());
  EXPECT_EQ(outcome.diagnostics.back(),
            "the message was delivered without " + xp.Host("FILES/B.TXT").string());
  testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  ExpectTrueLength(out);
  EXPECT_NE(out.body.find("A.TXT"), std::string::npos);
  EXPECT_EQ(out.body.find("B.TXT"), std::string::npos);
  EXPECT_TRUE(xp.Names("TEMP").empty());
}

TEST(Run, AFileThatChangesWhileItIsEncodedIsNamedAndLeftOut) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("FILES/A.TXT", "grows while it is read");
  auto host = xp.MakeFileSystem();
  testing::FaultFileSystem faults(*host);
  faults.AfterRead("FILES\\A.TXT", 0,
                   [&] { std::ofstream(xp.Host("FILES/A.TXT"), std::ios::app) << "more"; });
  platform::VirtualTerminal terminal;
  std::string error_screen;
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
    error_screen = ScreenText(t.shown);
  };
  testing::RunOutcome outcome = xp.Run({kDown, kEnter, kEnter}, &faults, &terminal);
  EXPECT_NE(error_screen.find("Fehler beim Lesen der Datei"), std::string::npos);
  EXPECT_EQ(terminal.paused_ms, 0);
  const std::string host_file = xp.Host("FILES/A.TXT").string();
  EXPECT_EQ(
      outcome.diagnostics,
      (std::vector<std::string>{host_file + " changed while it was read, so it is not attached; "
                                            "attach it once nothing writes to it",
                                "the message was delivered without " + host_file}));
  testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  ExpectTrueLength(out);
  EXPECT_EQ(out.body.find("A.TXT"), std::string::npos);
  EXPECT_TRUE(xp.Names("TEMP").empty());
}

TEST(Run, EscWhileAFileIsEncodedGivesItUpAndTheChoiceGoesOn) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("FILES/A.TXT", "never read to its end");
  xp.Write("FILES/B.TXT", "attached");
  auto host = xp.MakeFileSystem();
  testing::FaultFileSystem faults(*host);
  // Keeps the reading of A from ending, so that only the Esc can bring the run back to the
  // selector.
  faults.StallReads("FILES\\A.TXT");
  platform::VirtualTerminal terminal;
  // These keys are met while the run is at work, apart from the queue that the key waits use up.
  terminal.busy_keys = {kEsc};
  std::vector<std::string> screens;
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
    screens.push_back(ScreenText(t.shown));
  };
  // A, given up; back in the selector, B; then leave it.
  testing::RunOutcome outcome =
      xp.Run({kDown, kEnter, kDown, kDown, kEnter, kEsc}, &faults, &terminal);
  // One wait for each of the six queued keys; the Esc from busy_keys adds none. The third screen
  // is thus the first after A was given up, and it must show the selector, not an error box.
  ASSERT_EQ(screens.size(), 6u);
  EXPECT_NE(screens[2].find(" Directory C:\\FILES\\ "), std::string::npos) << screens[2];
  EXPECT_EQ(terminal.paused_ms, 500);  // "Datei kodiert." for B alone
  EXPECT_TRUE(outcome.diagnostics.empty());
  // Giving a file up is the user's own choice, so the console does not name it as left out.
  EXPECT_EQ(outcome.console, KORVAXI_BANNER "\r\n");
  testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  ExpectTrueLength(out);
  EXPECT_EQ(out.body.find("A.TXT"), std::string::npos);
  EXPECT_NE(out.body.find("filename=\"B.TXT\""), std::string::npos);
  EXPECT_NE(out.body.find("YXR0YWNoZWQ="), std::string::npos);  // "attached"
  EXPECT_TRUE(xp.Names("TEMP").empty());
  // Giving up must close both the file being read and its half-written part file.
  EXPECT_EQ(faults.open_files, 0);
  // B takes the number that A gave back.
  for (const std::string& call : faults.calls) EXPECT_EQ(call.find("KVXMA2"), std::string::npos);
}

// Marked files attached one after another: Esc while the first is read gives up that one
// only. The keys typed with that Esc, an Esc that comes once the second has been read and
// one typed during its notice are dropped: neither the second file nor the selector gets one.
TEST(Run, KeysTypedWhileMarkedFilesAreEncodedReachNoDialog) {
  constexpr std::uint16_t kIns = 0x5200;
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("FILES/A.TXT", "never read to its end");
  xp.Write("FILES/B.TXT", "attached");
  auto host = xp.MakeFileSystem();
  testing::FaultFileSystem faults(*host);
  faults.StallReads("FILES\\A.TXT");
  platform::VirtualTerminal terminal;
  terminal.busy_keys = {kDown, kEsc, kEnter};  // while A is read
  faults.AfterRead("FILES\\B.TXT", 0, [&] { terminal.busy_keys = {kDown, kEsc}; });
  terminal.on_pause = [](platform::VirtualTerminal& t) { t.busy_keys = {kEsc}; };
  // A and B marked, Enter attaches them; back in the selector, leave it.
  testing::RunOutcome outcome = xp.Run({kDown, kIns, kIns, kEnter, kEsc}, &faults, &terminal);
  EXPECT_EQ(outcome.key_waits, 5);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(terminal.paused_ms, 500);  // "Datei kodiert." for B alone
  EXPECT_TRUE(outcome.diagnostics.empty());
  testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  ExpectTrueLength(out);
  EXPECT_EQ(out.body.find("A.TXT"), std::string::npos);
  EXPECT_NE(out.body.find("YXR0YWNoZWQ="), std::string::npos);  // "attached"
  EXPECT_TRUE(xp.Names("TEMP").empty());
}

TEST(Run, TheCursorReturnsBelowTheBannerAfterTheSelector) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("FILES/A.TXT", "a");
  platform::VirtualTerminal terminal;
  terminal.ConsoleWrite("\n\n\n");
  xp.Run({kDown, kDown, kEsc}, nullptr, &terminal);
  int column = -1, row = -1;
  terminal.GetConsoleCursor(column, row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 4);
  // The last screen keeps the row below the banner in view, where the selector left it.
  EXPECT_EQ(terminal.shown_focus, (platform::FocusRows{4, 4}));
}

TEST(Run, NoticeBoxStandsInTheMiddleWhileTheMessageIsRead) {
  XpDir xp;
  xp.SetMessage(testing::Message("x\r\n", {"TYP: BIN"}));
  platform::VirtualTerminal terminal;
  std::string row;
  // Row 12 of the screen is the box's row 9 plus the text's row 3.
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) { row = RowText(t.shown, 12); };
  xp.Run({kEsc}, nullptr, &terminal);
  // A 44 x 7 box at column 18, row 9; its text at column 11, row 3 of the box.
  EXPECT_EQ(row.substr(18, 44), "\xB3          Einen Moment bitte              \xB3") << row;
}

TEST(Run, TheErrorBoxAfterAFailedPartFileStandsOnTheSelectorsScreen) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("FILES/A.TXT", "attached");
  auto host = xp.MakeFileSystem();
  testing::FaultFileSystem faults(*host);
  faults.FailPath("KVXMA1.TMP", platform::kNotReady);
  platform::VirtualTerminal terminal;
  platform::VideoMemory error_screen{};
  // Takes a copy, since the terminal's screen goes on changing once the key is read. Each wait
  // overwrites it, so the last one, the error box, is what remains.
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) { error_screen = t.shown; };
  xp.Run({kDown, kEnter, kEnter}, &faults, &terminal);
  EXPECT_NE(ScreenText(error_screen).find("Fehler beim Erstellen der Nachricht"),
            std::string::npos);
  // Outside the error box (columns 21 to 61, rows 9 to 15 with its shadow) every cell is as
  // it is once every box is closed.
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      // Skips the 7 rows by 41 columns of the box and its shadow; a box moved or resized needs
      // these limits moved with it.
      if (row >= 9 && row <= 15 && column >= 21 && column <= 61) continue;
      SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
      EXPECT_EQ(error_screen.At(column, row), terminal.shown.At(column, row));
    }
  }
}

}  // namespace
}  // namespace korvaxi
