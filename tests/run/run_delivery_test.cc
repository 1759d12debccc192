// Whole runs: the box name, messages that were multipart, and every way delivery can fail
// without losing XP's message or an earlier result.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/fs/host_errors.h"
#include "platform/fs/host_file_system.h"
#include "run/version.h"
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

// This is the DOS-side path, so every test that goes through ExpectKept has to configure C:\TEMP
// as its temporary directory. The line is searched for directly behind the reason, without a blank
// line between them.
const std::string kKeptPath = "Die Nachricht bleibt erhalten: C:\\TEMP\\KVXMMSG.TMP\r\n";

// The ASSERT returns from this helper and not from the calling test, so a caller goes on after an
// incomplete message. LEN is compared as text: a correct number written with a leading zero or a
// trailing space fails here too.
void ExpectTrueLength(const testing::Delivered& message) {
  ASSERT_TRUE(message.complete);
  EXPECT_EQ(message.Value("LEN"), std::to_string(message.body.size()));
}

// The message stayed as XP wrote it, the user was told why, and nothing half-made is left.
void ExpectKept(const XpDir& xp, const testing::RunOutcome& outcome, const std::string& message,
                std::string_view reason) {
  // A failed delivery still exits with 0. The failure shows in the console text and, in the tests
  // that look at them, in the diagnostics, so the exit code cannot tell success from failure.
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(xp.MessageFile(), message);
  // A search is used because the banner and other text may come first. Reason, kept path and key
  // prompt must follow each other without a gap.
  EXPECT_NE(outcome.console.find(std::string(reason) + "\r\n" + kKeptPath +
                                 "Weiter mit beliebiger Taste...\r\n"),
            std::string::npos)
      << outcome.console;
  // The exact list makes a leftover work file or journal in the temporary directory fail the test,
  // not just a missing message.
  EXPECT_EQ(xp.Names("TEMP"), std::vector<std::string>{"KVXMMSG.TMP"});
  // Some callers have replaced AUTOEXEC with a file or removed it, so there may be no directory to
  // list.
  if (std::filesystem::is_directory(xp.Host("AUTOEXEC"))) {
    // An .IPS file may be here from an earlier delivery. What must not stay behind is the .TMP in
    // which the new result was being built.
    for (const std::string& name : xp.Names("AUTOEXEC"))
      EXPECT_EQ(name.find(".TMP"), std::string::npos);
  }
}

// `mid` is the whole header line including "MID: ", not just its value. The lines in `more` go
// before the empty line that ends the header, so none of them may be empty itself.
std::string MessageWithMid(const std::string& mid, const std::vector<std::string>& more = {}) {
  std::vector<std::string> header = {"EMP: a@b", mid, "LEN: 5"};
  header.insert(header.end(), more.begin(), more.end());
  header.push_back("");
  return Lines(header) + "text\r\n";
}

TEST(RunBox, XpBoxLineNamesTheBoxBeforeAnyPpFile) {
  XpDir xp;
  // This PP file holds the very MID line of the message, so a run that asked the PP files first
  // would produce OTHER.IPS instead of MINE.IPS.
  xp.Write("OTHER.PP", Lines({"MID: 1@b"}));
  xp.SetMessage(MessageWithMid("MID: 1@b", {"X-XP-BOX: MINE"}));
  xp.Run({kEsc});
  EXPECT_EQ(xp.Names("AUTOEXEC"), std::vector<std::string>{"MINE.IPS"});
}

TEST(RunBox, PpFileWithTheExactMidLineNamesTheBox) {
  struct Case {
    const char* name;
    std::string message;
    std::vector<std::pair<std::string, std::string>> pp_files;
    const char* box;  // empty: no box found
  };
  // The line in AAA.PP is this one with an extra "x" at the end. A comparison that stopped after a
  // fixed length, or that accepted a prefix, would take the two for equal and could choose AAA.
  const std::string long_mid = "MID: " + std::string(300000, 'm') + "@b";
  // With a MID line the match must be exact, including case. Without one, a single PP file names
  // the box on its own (ONLY), while two of them leave the choice open and the message is kept. An
  // X-XP-BOX value that is a path is passed over, and the PP files decide.
  const std::vector<Case> cases = {
      {"case-sensitive match",
       MessageWithMid("MID: Abc@b"),
       {{"AAA.PP", Lines({"x", "MID: abc@b"})}, {"BBB.PP", Lines({"MID: Abc@b", "y"})}},
       "BBB"},
      {"plain box name from X-XP-BOX is required",
       MessageWithMid("MID: q@b", {"X-XP-BOX: ..\\..\\X"}),
       {{"BOXP.PP", Lines({"MID: q@b"})}},
       "BOXP"},
      {"a long MID line matches whole",
       MessageWithMid(long_mid),
       {{"AAA.PP", Lines({long_mid + "x"})}, {"BBB.PP", Lines({long_mid})}},
       "BBB"},
      {"no MID line, one box",
       Lines({"EMP: a@b", ""}) + "t\r\n",
       {{"ONLY.PP", Lines({"", "z"})}},
       "ONLY"},
      {"no MID line, two boxes",
       Lines({"EMP: a@b", ""}) + "t\r\n",
       {{"ONE.PP", Lines({""})}, {"TWO.PP", Lines({""})}},
       ""},
      {"no matching line", MessageWithMid("MID: none@b"), {{"ONE.PP", Lines({"MID: x@b"})}}, ""},
      {"no PP file at all", MessageWithMid("MID: none@b"), {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp;
    for (const auto& [name, text] : c.pp_files) xp.Write(name, text);
    xp.SetMessage(c.message);
    testing::RunOutcome outcome = xp.Run({kEsc});
    // This tests the first character of the C string, so "" takes the branch for a message without
    // a box.
    if (*c.box) {
      EXPECT_EQ(xp.Names("AUTOEXEC"), std::vector<std::string>{std::string(c.box) + ".IPS"});
      EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
    } else {
      ExpectKept(xp, outcome, c.message, "Keine Box zur Nachricht gefunden.");
      EXPECT_TRUE(xp.Names("AUTOEXEC").empty());
    }
    // This matters for the case whose X-XP-BOX is ..\..\X: the header line must not be able to
    // steer a result out of the import directory.
    EXPECT_FALSE(std::filesystem::exists(xp.Host("X.IPS")));
  }
}

TEST(RunBox, UnreadablePpFilesYieldNoLines) {
  XpDir xp;
  xp.Write("AAA.PP", Lines({"MID: 1@b"}));
  // The matching line stands behind a single line of 3 MiB, so the search has to get past that
  // line to find it.
  xp.Write("BBB.PP", std::string(3 * 1024 * 1024, 'p') + "\r\nMID: 1@b\r\n");
  xp.SetMessage(MessageWithMid("MID: 1@b"));
  auto host = xp.MakeFileSystem();
  // The fault layer is built on the host file system, so `host` is declared first and is destroyed
  // after it.
  testing::FaultFileSystem faults(*host);
  // AAA.PP holds the matching line too. Since it cannot be read, it must count as a file without a
  // match and not end the search, which goes on to BBB.PP.
  faults.FailPath("AAA.PP", platform::kAccessDenied);
  xp.Run({kEsc}, &faults);
  EXPECT_EQ(xp.Names("AUTOEXEC"), std::vector<std::string>{"BBB.IPS"});
}

TEST(RunMultipart, OldPartsContinueAndLenIsTrueForAnyNumberOfClosingLines) {
  // With 0 the old multipart text has no closing line, with 2 it has one too many. Each count has
  // to lead to the same delivered body.
  for (int closing_lines : {0, 1, 2}) {
    for (const char* conv : {"NO", "YES"}) {
      SCOPED_TRACE(::testing::Message() << closing_lines << " closing lines, " << conv);
      XpDir xp(testing::Ini(conv));
      // These are nine lines, with the old boundary at indexes 1 and 5. The literal after "Gr" is
      // split because a hex escape takes in every hex digit that follows it, and "e" is one:
      // "\xE1e" would be a single escape.
      std::vector<std::string> body = {"old preamble",
                                       "--old",
                                       "Content-Type: text/plain",
                                       "",
                                       "Gr\x81\xE1"
                                       "e",
                                       "--old",
                                       "Content-Type: image/png",
                                       "",
                                       "iVBORw0KGgo="};
      for (int i = 0; i < closing_lines; ++i) body.push_back("--old--");
      // The incoming LEN of 1 is far from the body's size, so a LEN that was merely copied would
      // be caught. The boundary is quoted and has another parameter behind it, which must not
      // become part of it.
      xp.SetMessage(
          Lines({"EMP: a@b", "MID: 7@b", "LEN: 1", "X-XP-BOX: BOXA", "U-MIME-Version: 1.0",
                 "U-Content-Type: multipart/mixed; boundary=\"old\"; x=y"}) +
          "\r\n" + Lines(body));
      xp.Run({kEsc});
      testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
      ExpectTrueLength(out);
      std::vector<std::string> expected = body;
      // Cutting back to nine lines drops however many closing lines were added above. The two old
      // boundary lines then take the new name, and the comparison below adds exactly one closing
      // line. The other lines, the text with bytes above 7Fh among them, stay the same even with
      // conversion set to YES.
      expected.resize(9);
      expected[1] = expected[5] = "--Next_Part_KORVAXI";
      EXPECT_EQ(out.body, Lines(expected) + "--Next_Part_KORVAXI--\r\n");
    }
  }
}

TEST(RunDelivery, AnEarlierResultIsKeptAndTheNewMessageFollowsIt) {
  XpDir xp;
  // "old" and its line end are five bytes. LEN: 4 therefore ends between CR and LF, and the LF
  // left over counts as a line end after the message, which is allowed. The same `earlier` text is
  // used in other tests on that ground.
  const std::string earlier = Lines({"EMP: x@y", "LEN: 4", ""}) + "old\r\n";
  xp.Write("AUTOEXEC/BOXA.IPS", earlier);
  xp.SetMessage(testing::Message());
  xp.Run({kEsc});
  std::string result = xp.Read("AUTOEXEC/BOXA.IPS");
  // rfind with position 0 looks at the start of the string alone, so this is a prefix test: the
  // earlier bytes must come first and unchanged.
  ASSERT_EQ(result.rfind(earlier, 0), 0u);
  // The new message is cut out by the earlier text's length, since Split on the whole file would
  // start with the old message.
  ExpectTrueLength(Split(result.substr(earlier.size())));
  EXPECT_EQ(xp.Names("AUTOEXEC"), std::vector<std::string>{"BOXA.IPS"});
  EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
}

TEST(RunDelivery, FailuresKeepTheMessageAndTheEarlierResult) {
  struct Case {
    const char* name;
    std::function<void(XpDir&, testing::FaultFileSystem&)> arrange;
  };
  // The faults strike at different stages: reading XP's message, writing or reading the work
  // files, building BOXA.TMP, and the final replace. All of them must end in the same state, which
  // the loop below checks.
  const std::vector<Case> cases = {
      {"disk full in the import directory",
       [](XpDir&, testing::FaultFileSystem& faults) { faults.FillDiskAfter(100, "AUTOEXEC"); }},
      {"replace fails",
       [](XpDir&, testing::FaultFileSystem& faults) {
         faults.FailReplaces(platform::kAccessDenied);
       }},
      {"import directory cannot be created in",
       [](XpDir&, testing::FaultFileSystem& faults) {
         // The pattern is part of a DOS path, hence the backslash, while XpDir's own helpers are
         // given forward slashes. It names BOXA.TMP, so the existing BOXA.IPS is not hit.
         faults.FailPath("AUTOEXEC\\BOXA.TMP", platform::kNotReady);
       }},
      {"body work file cannot be read back",
       [](XpDir&, testing::FaultFileSystem& faults) {
         faults.FailReadsAfter(10, platform::kGeneralFailure, "KVXBODY");
       }},
      {"message cannot be read to its end",
       [](XpDir&, testing::FaultFileSystem& faults) {
         // The body alone is longer than 500 bytes, so a read that fails after 120 fails before
         // the end of the message.
         faults.FailReadsAfter(120, platform::kGeneralFailure, "KVXMMSG");
       }},
      {"work files cannot be written",
       [](XpDir&, testing::FaultFileSystem& faults) { faults.FillDiskAfter(3, "KVXBODY"); }},
  };
  const std::string earlier = Lines({"EMP: x@y", "LEN: 4", ""}) + "old\r\n";
  const std::string message = testing::Message(std::string(500, 'b') + "\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp;
    xp.Write("AUTOEXEC/BOXA.IPS", earlier);
    xp.SetMessage(message);
    auto host = xp.MakeFileSystem();
    testing::FaultFileSystem faults(*host);
    c.arrange(xp, faults);
    // The first Esc leaves the selector, the second answers the key prompt that follows the error
    // text.
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc}, &faults);
    // The console gives one sentence for all these causes. The exact cause goes to the
    // diagnostics, which a later test compares.
    ExpectKept(xp, outcome, message, "Fehler beim Ablegen der Nachricht.");
    EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS"), earlier);
  }
}

// The rename has put the result in place: XP will import it. Only its surviving a crash is in
// doubt, so XP's message stays as a copy, and the user is told so, not that it failed.
TEST(RunDelivery, ADirectorySyncThatFailsAfterTheRenameSaysTheMessageIsDelivered) {
  XpDir xp;
  const std::string message = testing::Message();
  xp.SetMessage(message);
  auto host = xp.MakeFileSystem();
  testing::FaultFileSystem faults(*host);
  // The fault is tied to AUTOEXEC and to directory syncs, so writing and renaming the result still
  // work. The run has to tell this state apart from a failed delivery.
  faults.FailDirectorySyncs(platform::kGeneralFailure, "AUTOEXEC");
  testing::RunOutcome outcome = xp.Run({kEsc, kEsc}, &faults);
  ExpectTrueLength(Split(xp.Read("AUTOEXEC/BOXA.IPS")));
  EXPECT_EQ(xp.MessageFile(), message);
  // The journal stays with the copy: given the message again, a run finds it delivered.
  EXPECT_EQ(xp.Names("TEMP"), (std::vector<std::string>{"KVXJRNL.TMP", "KVXMMSG.TMP"}));
  // Comparing the whole console also proves that the usual error sentence is absent.
  // KORVAXI_BANNER is joined with the literals next to it, so it must expand to a string literal.
  // "\x81" stands apart from "bersteht" because "b" is a hex digit; "\x84tigt" needs no split, as
  // "t" is none.
  EXPECT_EQ(outcome.console, KORVAXI_BANNER
            "\r\n"
            "Die Nachricht ist abgelegt: C:\\AUTOEXEC\\BOXA.IPS\r\n"
            "Ob sie einen Absturz \x81"
            "bersteht, konnte nicht best\x84tigt werden.\r\n"
            "Darum bleibt XPs Nachricht als Kopie erhalten: C:\\TEMP\\KVXMMSG.TMP\r\n"
            "Bitte nicht erneut senden.\r\n"
            "Weiter mit beliebiger Taste...\r\n");
  EXPECT_EQ(outcome.key_waits, 2);  // the selector and the prompt
  ASSERT_FALSE(outcome.diagnostics.empty());
  // Only the last diagnostic is compared, so others may come before it. It has to name the
  // delivered file, the directory that could not be synced, the cause and the copy that stays.
  EXPECT_EQ(outcome.diagnostics.back(),
            "the message was delivered to " + xp.Host("AUTOEXEC/BOXA.IPS").string() +
                ", but cannot sync the directory " + xp.Host("AUTOEXEC").string() +
                ": the device failed, so it may not survive a crash or a power loss; " +
                xp.Host("TEMP/KVXMMSG.TMP").string() +
                " stays as a copy: do not send it again while the delivered file is there");
}

// The same after someone removed XP's message while the selector was shown: no word of a
// copy that is not there, and no journal left to match it.
TEST(RunDelivery, AnUnconfirmedDeliveryOfARemovedMessageClaimsNoCopy) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  auto host = xp.MakeFileSystem();
  testing::FaultFileSystem faults(*host);
  faults.FailDirectorySyncs(platform::kGeneralFailure, "AUTOEXEC");
  platform::VirtualTerminal terminal;
  // The callback runs at every key wait, so also at the closing prompt. By then the file is gone,
  // and std::filesystem::remove just returns false for a missing file instead of throwing.
  terminal.on_key_wait = [&](const platform::VirtualTerminal&) {
    std::filesystem::remove(xp.Host("TEMP/KVXMMSG.TMP"));
  };
  testing::RunOutcome outcome = xp.Run({kEsc, kEsc}, &faults, &terminal);
  ExpectTrueLength(Split(xp.Read("AUTOEXEC/BOXA.IPS")));
  EXPECT_TRUE(xp.Names("TEMP").empty());
  // Compared with the test before, the two lines about the copy and about not sending again must
  // be missing. The user would otherwise be pointed to a file that no longer exists.
  EXPECT_EQ(outcome.console, KORVAXI_BANNER
            "\r\n"
            "Die Nachricht ist abgelegt: C:\\AUTOEXEC\\BOXA.IPS\r\n"
            "Ob sie einen Absturz \x81"
            "bersteht, konnte nicht best\x84tigt werden.\r\n"
            "Weiter mit beliebiger Taste...\r\n");
  ASSERT_FALSE(outcome.diagnostics.empty());
  // The sentence has to end at the power loss. Equality, not a prefix test, makes an added clause
  // about a copy fail.
  EXPECT_EQ(outcome.diagnostics.back(),
            "the message was delivered to " + xp.Host("AUTOEXEC/BOXA.IPS").string() +
                ", but cannot sync the directory " + xp.Host("AUTOEXEC").string() +
                ": the device failed, so it may not survive a crash or a power loss");
}

// The line on standard error names the operation that failed, the host file and the cause
// that the failing step saw, not a guess made afterwards.
TEST(RunDelivery, TheLineOnStandardErrorNamesWhatFailedWhereAndWhy) {
  struct Case {
    const char* name;
    std::function<void(testing::FaultFileSystem&)> arrange;
    std::string expected;  // after "cannot deliver the message: "; HOST stands for the XP dir
  };
  // A fault tied to a file name shows which step reports it: the same full disk must be blamed on
  // BOXA.TMP, KVXHEAD1.TMP, KVXHEAD.TMP or KVXBODY.TMP, depending on where it strikes.
  const std::vector<Case> cases = {
      {"disk full in the import directory",
       [](testing::FaultFileSystem& faults) { faults.FillDiskAfter(100, "AUTOEXEC"); },
       "cannot write HOST/AUTOEXEC/BOXA.TMP: the disk is full"},
      {"disk full in the temporary directory while the header is written",
       [](testing::FaultFileSystem& faults) { faults.FillDiskAfter(10, "KVXHEAD1"); },
       "cannot write HOST/TEMP/KVXHEAD1.TMP: the disk is full"},
      {"the import file cannot be made",
       [](testing::FaultFileSystem& faults) {
         faults.FailPath("AUTOEXEC\\BOXA.TMP", platform::kNotReady);
       },
       "cannot create HOST/AUTOEXEC/BOXA.TMP: the drive is not ready"},
      {"replace fails",
       [](testing::FaultFileSystem& faults) { faults.FailReplaces(platform::kAccessDenied); },
       "cannot rename HOST/AUTOEXEC/BOXA.TMP to HOST/AUTOEXEC/BOXA.IPS: access denied"},
      {"the text's work file fails while it is copied",
       [](testing::FaultFileSystem& faults) {
         faults.FailReadsAfter(10, platform::kGeneralFailure, "KVXBODY");
       },
       "cannot copy HOST/TEMP/KVXBODY.TMP into HOST/AUTOEXEC/BOXA.TMP: the device failed"},
      // The work files of XP's message: kept with the same words on the console.
      {"disk full while the header's work file is written",
       [](testing::FaultFileSystem& faults) { faults.FillDiskAfter(10, "KVXHEAD.TMP"); },
       "cannot write HOST/TEMP/KVXHEAD.TMP: the disk is full"},
      {"disk full while the text's work file is written",
       [](testing::FaultFileSystem& faults) { faults.FillDiskAfter(10, "KVXBODY.TMP"); },
       "cannot write HOST/TEMP/KVXBODY.TMP: the disk is full"},
      // The host's own cause, from the call that failed: a full disk is no "access denied".
      {"a full disk at the sync of the import file",
       [](testing::FaultFileSystem& faults) {
         // DosCodeFromErrno carries the host's errno inside the error code, and the expected words
         // are the system's own. A full disk thus reads "No space left on device" here but "the
         // disk is full" in the cases that use FillDiskAfter.
         faults.FailSyncs(platform::DosCodeFromErrno(ENOSPC));
       },
       "cannot write HOST/AUTOEXEC/BOXA.TMP: No space left on device"},
      {"a quota at the first close",
       [](testing::FaultFileSystem& faults) {
         // No file name is given, so the first close of the run fails. The expected text fixes
         // which file that is: KVXHEAD.TMP, before anything in the import directory is touched.
         faults.FailCloses(platform::DosCodeFromErrno(EDQUOT));
       },
       "cannot write HOST/TEMP/KVXHEAD.TMP: Disk quota exceeded"},
      {"a read-only import directory",
       [](testing::FaultFileSystem& faults) {
         // The pattern ends in a backslash and so covers what lies inside the directory. The
         // failure has to show up when BOXA.TMP is created, with the host's words for a read-only
         // file system.
         faults.FailPath("AUTOEXEC\\", platform::DosCodeFromErrno(EROFS), true);
       },
       "cannot create HOST/AUTOEXEC/BOXA.TMP: Read-only file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp;
    xp.SetMessage(testing::Message(std::string(500, 'b') + "\r\n"));
    auto host = xp.MakeFileSystem();
    testing::FaultFileSystem faults(*host);
    c.arrange(faults);
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc}, &faults);
    std::string expected =
        "cannot deliver the message: " + c.expected + "; HOST/TEMP/KVXMMSG.TMP stays";
    // Each search starts again at the front, and the loop ends when no HOST is left. The XP
    // directory's own path therefore must not contain that word.
    for (std::size_t at; (at = expected.find("HOST")) != std::string::npos;)
      expected.replace(at, 4, xp.dir().path().string());
    ASSERT_FALSE(outcome.diagnostics.empty());
    EXPECT_EQ(outcome.diagnostics.back(), expected);
  }
}

// An earlier result that does not end where its LEN lines say: the new message appended to
// it would be read into the old body by XP. It stays as it is, and so does XP's message.
TEST(RunDelivery, ADamagedEarlierResultGetsNothingAddedAndKeepsTheMessage) {
  // Traced by numbers: LEN: 40 is followed by 5 bytes, and LEN: 9 in the second message by the 3
  // of "cut". In the last case LEN: 5 uses up "old" and its line end, and "rest" remains, which is
  // neither a line end nor a header. "4x" must be refused as a whole and not be read as 4.
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"LEN promises more than follows", Lines({"EMP: x@y", "LEN: 40", ""}) + "old\r\n"},
      {"the second message is cut",
       Lines({"EMP: x@y", "LEN: 5", ""}) + "old\r\n" + Lines({"EMP: z@y", "LEN: 9", ""}) + "cut"},
      {"a header without a LEN line", Lines({"EMP: x@y", ""}) + "old\r\n"},
      {"a LEN that is no number", Lines({"EMP: x@y", "LEN: 4x", ""}) + "old\r\n"},
      {"a header without its end", Lines({"EMP: x@y", "LEN: 5"})},
      {"text after the last message", Lines({"EMP: x@y", "LEN: 5", ""}) + "old\r\nrest"},
  };
  for (const auto& [name, earlier] : damaged) {
    SCOPED_TRACE(name);
    XpDir xp;
    xp.Write("AUTOEXEC/BOXA.IPS", earlier);
    const std::string message = testing::Message();
    xp.SetMessage(message);
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc});
    // This reason differs from the general delivery error: it names the damaged file, so the user
    // knows which one to look at.
    ExpectKept(xp, outcome, message,
               "C:\\AUTOEXEC\\BOXA.IPS ist besch\x84"
               "digt (LEN: passt nicht zum Inhalt).");
    EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS"), earlier);
    ASSERT_FALSE(outcome.diagnostics.empty());
    // The trailing 0 makes this a prefix test. The rest of the line is left open and is printed if
    // the test fails.
    EXPECT_EQ(
        outcome.diagnostics.back().rfind(
            xp.Host("AUTOEXEC/BOXA.IPS").string() + " holds an earlier message whose LEN: line", 0),
        0u)
        << outcome.diagnostics.back();
  }
  // Whole messages, with line ends between them or after the last, take the new one after.
  for (const std::string& earlier :
       {Lines({"EMP: x@y", "LEN: 5", ""}) + "old\r\n" + Lines({"EMP: z@y", "len:  0", ""}),
        Lines({"EMP: x@y", "LEN: 5", ""}) + "old\r\n\r\n\n" + Lines({"EMP: z@y", "LEN: 3", ""}) +
            "\r\n\r\r\n"}) {
    // In the first text, "len:  0" in small letters with two spaces is valid and has an empty
    // body. In the second, LEN: 5 ends after "old" and its line end, and the loose line ends up to
    // the next EMP line are skipped. LEN: 3 then takes CR LF CR and leaves one CR LF at the end of
    // the file.
    SCOPED_TRACE(earlier);
    XpDir xp;
    xp.Write("AUTOEXEC/BOXA.IPS", earlier);
    xp.SetMessage(testing::Message());
    xp.Run({kEsc});
    std::string result = xp.Read("AUTOEXEC/BOXA.IPS");
    ASSERT_EQ(result.rfind(earlier, 0), 0u);
    ExpectTrueLength(Split(result.substr(earlier.size())));
    EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
  }
}

// With the import directory and the temporary directory one, a box named like one of the
// run's own files would make the import file of a work file or of XP's message.
TEST(RunDelivery, ABoxNamedLikeOneOfTheRunsOwnFilesIsRefused) {
  // The two settings spell the same directory differently, C:\TEMP and C:\temp, so the check for a
  // shared directory has to ignore case.
  const std::string same_dir =
      "SOURCEDIR=C:\\FILES\r\nAUTOEXECDIR=C:\\TEMP\r\nXPTEMPDIR=C:\\temp\r\n";
  // The box name is compared without regard to case as well, as "kvxbody" shows. KVXMA2 would be
  // the second part file: it is refused although this run chooses no file at all.
  for (const char* box : {"KVXHEAD1", "KVXMMSG", "kvxbody", "KVXHEAD", "KVXMA2"}) {
    SCOPED_TRACE(box);
    XpDir xp(same_dir);
    const std::string message =
        testing::Message("Hallo Welt\r\n", {std::string("X-XP-BOX: ") + box});
    xp.SetMessage(message);
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc});
    // The message repeats the box name as the header spelled it, small letters included.
    ExpectKept(
        xp, outcome, message,
        std::string("Die Box ") + box + " tr\x84gt den Namen einer Arbeitsdatei in C:\\TEMP.");
    ASSERT_FALSE(outcome.diagnostics.empty());
    EXPECT_NE(outcome.diagnostics.back().find("of korvaxi's own files"), std::string::npos);
  }
  // On a drive without long names the import file gets the 8.3 name of KVX+HEAD.TMP, which
  // is the header's work file; with long names it keeps its own name and goes.
  for (bool long_names : {false, true}) {
    SCOPED_TRACE(long_names ? "long names" : "8.3 names");
    XpDir xp(same_dir);
    const std::string message = testing::Message("Hallo Welt\r\n", {"X-XP-BOX: KVX+HEAD"});
    xp.SetMessage(message);
    // The third value of the drive entry is the switch for long names, and it is all that differs
    // between the two rounds.
    auto fs = platform::MakeHostFileSystem({.drives = {{'C', xp.dir().path().string(), long_names}},
                                            .program_file = xp.Host("KORVAXI.EXE").string(),
                                            .current_directory = xp.dir().path().string()});
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc}, fs.get());
    if (long_names) {
      // The result is the one file left in the shared directory, so XP's message and the work
      // files are gone.
      EXPECT_EQ(xp.Names("TEMP"), std::vector<std::string>{"KVX+HEAD.IPS"});
    } else {
      ExpectKept(xp, outcome, message,
                 "Die Box KVX+HEAD tr\x84gt den Namen einer Arbeitsdatei in C:\\TEMP.");
    }
  }
  // In an import directory of its own the same box is delivered as ever.
  XpDir xp;
  // KVXHEAD1 was refused in the loop above. Here the result goes to AUTOEXEC and the work file to
  // TEMP, so the two cannot meet.
  xp.SetMessage(testing::Message("Hallo Welt\r\n", {"X-XP-BOX: KVXHEAD1"}));
  xp.Run({kEsc});
  ExpectTrueLength(Split(xp.Read("AUTOEXEC/KVXHEAD1.IPS")));
  EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
}

// A run that delivered the message but could not remove it leaves its journal: a run given
// the same message again, while the result still holds its MID line, removes the message
// instead of sending it twice. A changed message, a result without that line or a journal
// that cannot be read is sent as usual, and the journal goes.
TEST(RunJournal, AMessageFoundDeliveredIsRemovedNotSentAgain) {
  struct Case {
    const char* name;
    std::function<void(XpDir&)> meanwhile;  // after the first run
    bool settled;
  };
  // Three things must hold together for a message to count as settled: a readable journal, the
  // same message and the result still in place. Each of the other cases breaks one of them.
  const std::vector<Case> cases = {
      {"the same message, the result there", [](XpDir&) {}, true},
      {"XP wrote another message",
       [](XpDir& xp) { xp.SetMessage(testing::Message("a new text\r\n")); }, false},
      {"XP imported the result",
       [](XpDir& xp) { std::filesystem::remove(xp.Host("AUTOEXEC/BOXA.IPS")); }, false},
      {"a journal that cannot be read", [](XpDir& xp) { xp.Write("TEMP/KVXJRNL.TMP", "garbage"); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp;
    xp.SetMessage(testing::Message());
    {
      // The inner block confines the fault to the first run. The second run uses the plain file
      // system and is able to delete the message.
      auto host = xp.MakeFileSystem();
      testing::FaultFileSystem faults(*host);
      // The message has to stay readable, because the first run must deliver it before it fails to
      // remove it.
      faults.FailPath("KVXMMSG", platform::kAccessDenied, true);  // it cannot be deleted
      xp.Run({kEsc, kEsc}, &faults);
    }
    // Without a journal from the first run the cases below would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(xp.Exists("TEMP/KVXJRNL.TMP"));
    const std::string delivered =
        xp.Exists("AUTOEXEC/BOXA.IPS") ? xp.Read("AUTOEXEC/BOXA.IPS") : "";
    c.meanwhile(xp);
    // Both values are read after `meanwhile`, as it may have replaced the message or removed the
    // result. `before` is then what the second run finds.
    const std::string message = xp.MessageFile();
    const std::string before = xp.Exists("AUTOEXEC/BOXA.IPS") ? xp.Read("AUTOEXEC/BOXA.IPS") : "";
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc});
    EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
    // Whichever way the case goes, the second run leaves neither message nor journal, so a third
    // run would start afresh.
    EXPECT_TRUE(xp.Names("TEMP").empty());
    const std::string result = xp.Read("AUTOEXEC/BOXA.IPS");
    if (c.settled) {
      EXPECT_EQ(result, delivered);  // not a byte more
      EXPECT_EQ(outcome.console, KORVAXI_BANNER
                "\r\n"
                "Die Nachricht war bereits abgelegt: C:\\AUTOEXEC\\BOXA.IPS\r\n"
                "Sie wird nicht erneut gesendet; XPs Nachricht wurde gel\x94scht.\r\n"
                "Weiter mit beliebiger Taste...\r\n");
      ASSERT_FALSE(outcome.diagnostics.empty());
      EXPECT_EQ(outcome.diagnostics.back(),
                "the message was delivered to " + xp.Host("AUTOEXEC/BOXA.IPS").string() +
                    " already, by a run that ended before it could remove " +
                    xp.Host("TEMP/KVXMMSG.TMP").string() +
                    "; it was removed now and not sent again");
    } else {
      // If the result had been imported, `before` is empty, the prefix test holds by itself and
      // Split sees the whole file. With the garbage journal the first delivery stays in front and
      // the same text follows a second time.
      ASSERT_EQ(result.rfind(before, 0), 0u);
      testing::Delivered added = Split(result.substr(before.size()));
      ExpectTrueLength(added);
      // The text is looked for inside the body because delivery wraps it in a multipart message.
      EXPECT_NE(added.body.find(Split(message).body), std::string::npos);
    }
  }
}

// The part files go straight from the temporary directory into the import file: a part that
// fails there fails the delivery as a failed join did.
TEST(RunDelivery, APartFileThatFailsOnItsWayKeepsTheMessage) {
  for (bool disk_full : {false, true}) {
    SCOPED_TRACE(disk_full ? "disk full in the import directory" : "part file read fails");
    XpDir xp;
    const std::string earlier = Lines({"EMP: x@y", "LEN: 4", ""}) + "old\r\n";
    const std::string message = testing::Message();
    xp.Write("AUTOEXEC/BOXA.IPS", earlier);
    xp.SetMessage(message);
    // In base64, 300000 bytes become at least 400000 characters. The disk that is full after
    // 200000 bytes and the read that fails after 100000 thus both strike in the middle of the
    // part.
    xp.Write("FILES/A.BIN", std::string(300000, 'a'));
    auto host = xp.MakeFileSystem();
    testing::FaultFileSystem faults(*host);
    if (disk_full) {
      faults.FillDiskAfter(200000, "AUTOEXEC");
    } else {
      // The fault affects reads, so KVXMA1.TMP is still written normally when the file is chosen
      // and fails when it is copied into the import file.
      faults.FailReadsAfter(100000, platform::kGeneralFailure, "KVXMA1");
    }
    // Down goes from ".." to A.BIN and Enter chooses it. The first Esc ends the selector, the
    // second answers the error prompt.
    testing::RunOutcome outcome = xp.Run({kDown, kEnter, kEsc, kEsc}, &faults);
    ExpectKept(xp, outcome, message, "Fehler beim Ablegen der Nachricht.");
    EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS"), earlier);
  }
}

// The delivered file, byte for byte: the earlier result, the rewritten header, the text and
// then each part file exactly as it lay in the temporary directory from its choice on, in
// the order chosen, then the closing line. The largest part spans several of the copy's
// blocks; the empty file gives a part of its header alone.
TEST(RunDelivery, TheResultHoldsEachPartFileAsItWasMadeAtItsChoice) {
  for (const char* conv : {"NO", "YES"}) {
    SCOPED_TRACE(conv);
    XpDir xp(testing::Ini(conv));
    const std::string earlier = Lines({"EMP: x@y", "LEN: 4", ""}) + "old\r\n";
    xp.Write("AUTOEXEC/BOXA.IPS", earlier);
    xp.SetMessage(testing::Message("Hallo Welt\r\n"));
    // 3 << 19 is 1572864 bytes, or 1.5 MiB. The multiplication in the next line binds before the
    // shift, giving a repeatable pattern of changing bytes in which a lost, doubled or swapped
    // block is noticed.
    std::string big(3 << 19, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 >> 5);
    // The 55 bytes need 19 groups of four characters, the last with two padding signs, which makes
    // exactly 76 characters, the longest base64 line MIME allows.
    const std::map<std::string, std::string> contents = {
        {"A.TXT", ""}, {"B.BIN", std::string(55, '\xFF')}, {"C.DAT", big}};
    for (const auto& [name, bytes] : contents) xp.Write("FILES/" + name, bytes);

    // At every key wait: the part files that are there, with their bytes.
    std::vector<std::map<std::string, std::string>> seen;
    platform::VirtualTerminal terminal;
    terminal.on_key_wait = [&](const platform::VirtualTerminal&) {
      std::map<std::string, std::string> parts;
      for (const std::string& name : xp.Names("TEMP"))
        if (name.rfind("KVXMA", 0) == 0) parts[name] = xp.Read("TEMP/" + name);
      // A state is stored when it differs from the last one, so key waits that merely move the
      // cursor add nothing.
      if (seen.empty() || seen.back() != parts) seen.push_back(parts);
    };
    // The list starts on "..": C.DAT, then A.TXT, then B.BIN.
    xp.Run({kDown, kDown, kDown, kEnter, kDown, kEnter, kDown, kDown, kEnter, kEsc}, nullptr,
           &terminal);

    // Each choice added its part file; none changed afterwards.
    const std::vector<std::string> order = {"C.DAT", "A.TXT", "B.BIN"};
    // One state without part files and one after each of the three choices. A part file that
    // changed later would add a state and break this count.
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t n = 1; n <= 3; ++n) {
      SCOPED_TRACE(order[n - 1]);
      ASSERT_EQ(seen[n].size(), n);
      // Parts from earlier choices must still have the same bytes. `at` throws if one of them has
      // vanished.
      for (const auto& [name, bytes] : seen[n - 1]) EXPECT_EQ(seen[n].at(name), bytes) << name;
      // The number in the file name follows the order of choice, not the alphabet: C.DAT is
      // KVXMA1.TMP although it comes last by name.
      const std::string& part = seen[n].at("KVXMA" + std::to_string(n) + ".TMP");
      const std::string& name = order[n - 1];
      const std::string head =
          "--Next_Part_KORVAXI\r\n"
          "Content-Type: application/octet-stream; name=\"" +
          name +
          "\"\r\nContent-Transfer-Encoding: base64\r\n"
          "Content-Disposition: attachment; filename=\"" +
          name + "\"\r\n\r\n";
      ASSERT_EQ(part.rfind(head, 0), 0u);
      EXPECT_EQ(testing::DecodeBase64(part.substr(head.size())), contents.at(name));
    }
    EXPECT_TRUE(xp.Names("TEMP").empty());

    const std::string result = xp.Read("AUTOEXEC/BOXA.IPS");
    ASSERT_EQ(result.rfind(earlier, 0), 0u);
    testing::Delivered out = Split(result.substr(earlier.size()));
    ASSERT_TRUE(out.complete);
    // The setting changes the label and the encoding of the text part. The attached files are
    // base64 in both rounds.
    bool ascii = conv[0] == 'Y';
    std::string body =
        Lines({"This is a multi-part message in MIME format.", "--Next_Part_KORVAXI",
               ascii ? "Content-Type: text/plain; charset=us-ascii"
                     : "Content-Type: text/plain; charset=iso-8859-1",
               ascii ? "Content-Transfer-Encoding: 7bit" : "Content-Transfer-Encoding: 8bit", "",
               "Hallo Welt"});
    // The bytes come from the state after the last choice, so a part that was encoded anew or
    // altered on delivery would not match.
    for (std::size_t n = 1; n <= 3; ++n) body += seen[3].at("KVXMA" + std::to_string(n) + ".TMP");
    body += "--Next_Part_KORVAXI--\r\n";
    // EXPECT_TRUE keeps a body of more than 2 MB out of the test output; the two sizes are printed
    // instead.
    EXPECT_TRUE(out.body == body) << "the body differs; " << out.body.size() << " bytes, not "
                                  << body.size();
    // The MID is made by the run and cannot be known here, so it is taken from the result, and its
    // "kvxm" start is checked separately below. The list also fixes the order of the lines and
    // that no others are there.
    std::vector<std::string> header = {
        "EMP: ann@example.org",
        "ABS: bob@box.example",
        "BET: Test",
        "MID: " + out.Value("MID"),
        "LEN: " + std::to_string(body.size()),
        "X-XP-BOX: BOXA",
        "U-MIME-Version: 1.0",
        "U-Content-Type: multipart/mixed; boundary=\"Next_Part_KORVAXI\"",
        "X-XP-Boundary: Next_Part_KORVAXI"};
    EXPECT_EQ(out.header, header);
    EXPECT_EQ(out.Value("MID").rfind("kvxm", 0), 0u);
  }
}

TEST(RunDelivery, NoImportDirectoryKeepsTheMessage) {
  struct Case {
    const char* name;
    std::string ini;
    bool autoexec_is_file;
  };
  const std::vector<Case> cases = {
      {"no AUTOEXECDIR and no AUTOEXEC beside the program",
       "SOURCEDIR=C:\\FILES\r\nXPTEMPDIR=C:\\TEMP\r\n", true},
      {"import directory is a file", testing::Ini(), true},
      {"import directory is missing",
       "SOURCEDIR=C:\\FILES\r\nAUTOEXECDIR=C:\\GONE\r\n"
       "XPTEMPDIR=C:\\TEMP\r\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp(c.ini);
    // std::filesystem::remove deletes a directory only if it is empty, so this must come before
    // anything is written into AUTOEXEC.
    std::filesystem::remove(xp.Host("AUTOEXEC"));
    if (c.autoexec_is_file) xp.Write("AUTOEXEC", "not a directory");
    const std::string message = testing::Message();
    xp.SetMessage(message);
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc, kEsc});
    ExpectKept(xp, outcome, message, "Fehler beim Ablegen der Nachricht.");
    // A directory that cannot be used must not lead to a fallback: nothing may appear at the
    // drive's root, and the missing directory is not created.
    EXPECT_FALSE(xp.Exists("BOXA.IPS"));
    EXPECT_FALSE(xp.Exists("BOXA.TMP"));
    EXPECT_FALSE(xp.Exists("GONE"));
  }
}

TEST(RunDelivery, AnImportDirectoryAtADrivesRootIsUsedAsConfigured) {
  // The configured path already ends in a backslash, which belongs to the root: in DOS, C: without
  // it means the current directory of the drive.
  XpDir xp("SOURCEDIR=C:\\FILES\r\nAUTOEXECDIR=C:\\\r\nXPTEMPDIR=C:\\TEMP\r\n");
  xp.SetMessage(testing::Message());
  xp.Run({kEsc});
  ExpectTrueLength(Split(xp.Read("BOXA.IPS")));
  EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
}

TEST(RunDelivery, ADriveWithoutLongNamesGetsTheSameResult) {
  XpDir xp;
  // The dot in the box name makes B.X.IPS, which has two dots and is no valid 8.3 name. The test
  // therefore leaves the short name open and asks for a single file that ends in .IPS.
  xp.SetMessage(testing::Message("text\r\n", {"X-XP-BOX: B.X"}));
  auto fs = platform::MakeHostFileSystem({.drives = {{'C', xp.dir().path().string(), false}},
                                          .program_file = xp.Host("KORVAXI.EXE").string(),
                                          .current_directory = xp.dir().path().string()});
  xp.Run({kEsc}, fs.get());
  std::vector<std::string> names = xp.Names("AUTOEXEC");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].substr(names[0].size() - 4), ".IPS");
  ExpectTrueLength(Split(xp.Read("AUTOEXEC/" + names[0])));
  EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
}

TEST(RunRefusals, MessagesWithoutAHeaderEndAreKeptBeforeAnySelector) {
  // An empty file, a header without the empty line after it, a file that starts with that empty
  // line and so has an empty header, and a single line without a line end.
  for (const std::string& message :
       {std::string(), Lines({"EMP: a@b", "MID: 1@b", "X-XP-BOX: BOXA"}),
        Lines({"", "EMP: a@b", "X-XP-BOX: BOXA", "", "text"}), std::string("EMP: a@b")}) {
    SCOPED_TRACE(message);
    XpDir xp;
    xp.SetMessage(message);
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc});
    ExpectKept(xp, outcome, message, "Nachrichtenkopf unvollst\x84ndig.");
    // The single wait is the closing prompt. The selector would have added another.
    EXPECT_EQ(outcome.key_waits, 1);
    EXPECT_TRUE(xp.Names("AUTOEXEC").empty());
  }
}

TEST(RunRefusals, BinaryMessageIsRefusedOnTheConsole) {
  XpDir xp;
  const std::string message = testing::Message("x\r\n", {"TYP: BIN", "X-XP-BOX: BOXA"});
  xp.SetMessage(message);
  testing::RunOutcome outcome = xp.Run({kEsc, kEsc});
  // The comparison covers the end of the text as well: this prompt is not followed by a line end,
  // unlike the one after other errors.
  EXPECT_EQ(outcome.console, KORVAXI_BANNER
            "\r\n"
            "Sie haben versucht, Daten an eine Binaernachricht anzuhaengen.\r\n"
            "Die Bearbeitung von Binaernachrichten mit KORVAXI ist nicht moeglich!\r\n"
            "Die Ausgangsnachricht wird in XP geloescht - legen Sie diese neu an!\r\n"
            "Weiter mit beliebiger Taste...");
  EXPECT_EQ(outcome.key_waits, 1);
  // The run itself leaves the message file as it was, whatever the console text says about XP
  // deleting the message.
  EXPECT_EQ(xp.MessageFile(), message);
  EXPECT_TRUE(xp.Names("AUTOEXEC").empty());
  EXPECT_EQ(xp.Names("TEMP"), std::vector<std::string>{"KVXMMSG.TMP"});
}

TEST(RunRefusals, UnreadableMessageEndsTheRunOnTheConsole) {
  // No message is set, so the run finds no file to read.
  XpDir xp;
  testing::RunOutcome outcome = xp.Run({kEsc, kEsc});
  EXPECT_EQ(outcome.console, KORVAXI_BANNER
            "\r\n"
            "Fehler beim Einlesen der Nachricht.\r\n"
            "Programm beendet. Bitte Nachricht in XP \x81"
            "berpr\x81"
            "fen!\r\n"
            "Weiter mit beliebiger Taste...\r\n");
  EXPECT_EQ(outcome.key_waits, 1);
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST(RunBadInput, OddBytesAndHugeLinesPassWithTheTrueLength) {
  std::string binary;
  for (int b = 0; b < 256; ++b) {
    // Two bytes are left out: 1Ah, which would end the text, and CR. A lone LF stays in and must
    // come through unchanged.
    if (b != '\r' && b != 0x1A) binary.push_back(static_cast<char>(b));
  }
  const std::string huge(5 * 1024 * 1024, 'h');
  struct Case {
    const char* name;
    std::string body;
    std::string delivered_text;
  };
  // A 1Ah counts as the end of the text if at most line ends and further 1Ah bytes follow; it is
  // then dropped together with them. A last line that was left open gets its line end.
  const std::vector<Case> cases = {
      {"binary bytes", binary + "\r\n", binary + "\r\n"},
      {"a huge line", huge + "\r\nend\r\n", huge + "\r\nend\r\n"},
      {"a 300-character line", std::string(300, 'l') + "\r\n", std::string(300, 'l') + "\r\n"},
      {"1Ah at the end ends the text", "before\r\nmid\x1A", "before\r\nmid\r\n"},
      {"only 1Ah and line ends after it", "before\r\n\x1A\r\n\x1A\x1A\n", "before\r\n"},
      {"last line without its end", "no end", "no end\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp;
    xp.SetMessage(testing::Message(c.body));
    xp.Run({kEsc});
    testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
    ExpectTrueLength(out);
    // The marker "8bit" with two line ends is 8 bytes long, and its first occurrence is the end of
    // the text part's header. What follows is the text itself.
    std::string text = out.body.substr(out.body.find("8bit\r\n\r\n") + 8);
    EXPECT_EQ(text, c.delivered_text + "--Next_Part_KORVAXI--\r\n");
  }
}

TEST(RunRefusals, TextAfterA1AhInMidMessageKeepsTheMessage) {
  for (const char* conv : {"NO", "YES"}) {
    // In the first text the literal is split because "a" would count as a further digit of the hex
    // escape. In the second, more 1Ah bytes and line ends come first, so the check must read on to
    // "more" and not stop at the first harmless byte.
    for (std::string body : {"before\r\nmid\x1A"
                             "after\r\n",
                             "text\r\n\x1A\r\n\x1A\r\nmore"}) {
      // The parentheses make the inner sum a std::string. Without them the two leading C strings
      // would be added as pointers, which does not compile.
      SCOPED_TRACE(conv + (": " + body));
      XpDir xp(testing::Ini(conv));
      const std::string message = testing::Message(body);
      xp.SetMessage(message);
      testing::RunOutcome outcome = xp.Run({kEsc});
      ExpectKept(xp, outcome, message,
                 "Die Nachricht enth\x84lt Text hinter einem Dateiende-Zeichen (1Ah).");
      EXPECT_EQ(outcome.key_waits, 1);  // before any selector
      EXPECT_TRUE(xp.Names("AUTOEXEC").empty());
    }
  }
}

TEST(RunBadInput, ThousandsOfHeaderLinesAndAHugeHeaderLinePassWhole) {
  XpDir xp;
  // These four lines come first because delivery may rewrite them, LEN for one. The comparison at
  // the end starts with index 4, the first added line.
  std::vector<std::string> header = {"EMP: a@b", "MID: 1@b", "LEN: 1", "X-XP-BOX: BOXA"};
  for (int i = 0; i < 4000; ++i) header.push_back("U-X-H" + std::to_string(i) + ": v");
  header.push_back("U-X-Huge: " + std::string(2 * 1024 * 1024, 'q'));
  xp.SetMessage(Lines(header) + "\r\ntext\r\n");
  xp.Run({kEsc});
  testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  ExpectTrueLength(out);
  // Delivery may add header lines but not lose any. The check also keeps the index in the loop
  // below within range.
  ASSERT_GE(out.header.size(), header.size());
  // ASSERT ends the test at the first difference, so one shifted line does not print thousands of
  // failures.
  for (std::size_t i = 4; i < header.size(); ++i) ASSERT_EQ(out.header[i], header[i]);
}

}  // namespace
}  // namespace korvaxi
