// The whole run walked through its file operations: each open, write, sync, rename and
// delete fails in turn, the disk fills after N bytes, or SIGTERM ends a forked run at
// operation N. After each: the complete message is in the import directory, or XP's message
// is there unchanged and the user was told; never both gone, never a part of a message. Each
// walk is made twice: into an empty import directory, and with an earlier result there that
// XP has not imported yet, which the new message follows and which must never be lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/scratch_files.h"
#include "platform/terminal/terminal_signals.h"
#include "support/fault_file_system.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::Split;
using testing::XpDir;

using Operation = testing::FaultFileSystem::Operation;
constexpr int kOperations = testing::FaultFileSystem::kOperations;
constexpr const char* kOperationNames[] = {"open", "write", "sync", "replace", "delete"};

const std::string kAttachment = "attached file\r\n";
const std::string kEarlier = "EMP: x@y\r\nLEN: 5\r\n\r\nold\r\n\r\n";

// Where a walk starts: XP's message, the file to attach and, when `earlier`, an earlier
// result in the import directory.
void Prepare(const XpDir& xp, bool earlier) {
  xp.Write("FILES/A.TXT", kAttachment);
  xp.SetMessage(testing::Message(std::string(3000, 'b') + "\r\nEnde\r\n"));
  if (earlier) xp.Write("AUTOEXEC/BOXA.IPS", kEarlier);
}

const char* Start(bool earlier) { return earlier ? "after an earlier result: " : ""; }

// What the run added to the import file, with `earlier` taken off its front; empty when it
// added nothing. A missing or changed earlier result fails the test.
std::string Added(const XpDir& xp, bool earlier) {
  if (!xp.Exists("AUTOEXEC/BOXA.IPS")) {
    EXPECT_FALSE(earlier) << "the earlier result is lost";
    return "";
  }
  std::string bytes = xp.Read("AUTOEXEC/BOXA.IPS");
  if (!earlier) return bytes;
  EXPECT_EQ(bytes.substr(0, kEarlier.size()), kEarlier) << "the earlier result is changed";
  return bytes.substr(std::min(bytes.size(), kEarlier.size()));
}

// The delivered message with its new MID line taken out, which differs from run to run.
std::string WithoutMid(const std::string& bytes) {
  std::size_t at = bytes.find("MID: kvxm");
  if (at == std::string::npos) return bytes;
  return bytes.substr(0, at) + bytes.substr(bytes.find("\r\n", at));
}

// What a run without faults delivers: with the attachment, and (after an error that ended the
// choice) without it.
struct Expected {
  std::string with_attachment, without;
  int counts[kOperations] = {};
  std::uint64_t written = 0;
};

Expected CleanRuns(bool earlier) {
  Expected expected;
  {
    XpDir xp;
    Prepare(xp, earlier);
    auto host = xp.MakeFileSystem();
    testing::FaultFileSystem walk(*host);
    xp.Run({kDown, kEnter, kEsc}, &walk);
    expected.with_attachment = WithoutMid(Added(xp, earlier));
    for (int kind = 0; kind < kOperations; ++kind)
      expected.counts[kind] = walk.Count(static_cast<Operation>(kind));
    for (std::size_t size : walk.write_sizes) expected.written += size;
  }
  XpDir xp;
  Prepare(xp, earlier);
  xp.Run({kEsc});
  expected.without = WithoutMid(Added(xp, earlier));
  return expected;
}

// The rule that holds after every fault. `told` is what the user saw: console and screens.
void ExpectMessageSafe(const XpDir& xp, bool earlier, const std::string& message,
                       const Expected& expected, const std::string& told,
                       bool may_lack_attachment) {
  const std::string bytes = Added(xp, earlier);
  bool delivered = !bytes.empty();
  bool kept = xp.Exists("TEMP/KVXMMSG.TMP");
  EXPECT_TRUE(delivered || kept) << "the message is lost";
  if (delivered) {
    testing::Delivered out = Split(bytes);
    ASSERT_TRUE(out.complete);
    EXPECT_EQ(out.Value("LEN"), std::to_string(out.body.size()));
    std::string got = WithoutMid(bytes);
    // Without the file only when the user was told: by the error box that ended the choice,
    // or by the box that refused the file where it was chosen.
    bool said = told.find("Es trat ein Fehler auf:") != std::string::npos ||
                told.find(" Datei nicht anh\x84ngbar ") != std::string::npos;
    bool whole =
        got == expected.with_attachment || (may_lack_attachment && got == expected.without && said);
    EXPECT_TRUE(whole) << "not the complete message:\n" << bytes.substr(0, 400);
  }
  if (kept) {
    EXPECT_EQ(xp.MessageFile(), message);
    EXPECT_TRUE(told.find("Die Nachricht bleibt erhalten") != std::string::npos ||
                told.find("Nachricht als Kopie erhalten") != std::string::npos ||
                told.find("Fehler beim Einlesen der Nachricht.") != std::string::npos ||
                told.find("konnte aber nicht gel\x94scht werden") != std::string::npos)
        << "kept without a word:\n"
        << told;
  }
  if (told.find("konnte aber nicht gel\x94scht werden") != std::string::npos) {
    EXPECT_TRUE(kept) << "told the message stays, but it is gone";
  }
  for (const std::string& name : xp.Names("AUTOEXEC")) {
    EXPECT_TRUE(name == "BOXA.IPS" || name == "BOXA.TMP") << name;
  }
}

// Every problem the user is told of on the console or in the error box has its line on
// standard error, naming a host file of the run.
void ExpectProblemNamed(const XpDir& xp, const std::string& told,
                        const std::vector<std::string>& diagnostics) {
  bool problem = told.find("Die Nachricht bleibt erhalten") != std::string::npos ||
                 told.find("Fehler beim Einlesen der Nachricht.") != std::string::npos ||
                 told.find("Es trat ein Fehler auf:") != std::string::npos ||
                 told.find("konnte nicht best\x84tigt werden") != std::string::npos ||
                 told.find("konnte aber nicht gel\x94scht werden") != std::string::npos;
  if (!problem) return;
  const std::string root = xp.dir().path().string() + "/";
  EXPECT_TRUE(
      std::any_of(diagnostics.begin(), diagnostics.end(),
                  [&](const std::string& line) { return line.find(root) != std::string::npos; }))
      << "no line on standard error names the file:\n"
      << told;
}

// Runs with the fault `arrange` puts into the walk; what the user saw comes back.
std::string RunWith(const XpDir& xp,
                    const std::function<void(testing::FaultFileSystem&)>& arrange) {
  auto host = xp.MakeFileSystem();
  testing::FaultFileSystem walk(*host);
  arrange(walk);
  platform::VirtualTerminal terminal;
  std::string told;
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
    told += testing::ScreenText(t.shown);
  };
  testing::RunOutcome outcome = xp.Run({kDown, kEnter, kEsc, kEsc, kEsc}, &walk, &terminal);
  EXPECT_EQ(outcome.exit_code, 0);
  ExpectProblemNamed(xp, told + outcome.console, outcome.diagnostics);
  return told + outcome.console;
}

TEST(RunWalk, EveryFileOperationFailsInTurn) {
  for (bool earlier : {false, true}) {
    const Expected expected = CleanRuns(earlier);
    ASSERT_FALSE(expected.with_attachment.empty());
    for (int kind = 0; kind < kOperations; ++kind) {
      ASSERT_GT(expected.counts[kind], 0) << kOperationNames[kind];
      for (int index = 0; index < expected.counts[kind]; ++index) {
        SCOPED_TRACE(Start(earlier) + std::string(kOperationNames[kind]) + " #" +
                     std::to_string(index));
        XpDir xp;
        Prepare(xp, earlier);
        const std::string message = xp.MessageFile();
        std::string told = RunWith(xp, [&](testing::FaultFileSystem& walk) {
          walk.FailNth(static_cast<Operation>(kind), index);
        });
        ExpectMessageSafe(xp, earlier, message, expected, told, true);
      }
    }
  }
}

TEST(RunWalk, TheDiskFillsAfterAnyNumberOfBytes) {
  for (bool earlier : {false, true}) {
    const Expected expected = CleanRuns(earlier);
    std::vector<std::uint64_t> rooms = {0, 1, 2, 50, 100, 500, 1000, 2000, 3000, 4000};
    for (std::uint64_t step = 1; step < expected.written; step += 97) rooms.push_back(step);
    rooms.push_back(expected.written - 1);
    for (std::uint64_t room : rooms) {
      SCOPED_TRACE(Start(earlier) + std::string("room for ") + std::to_string(room) + " of " +
                   std::to_string(expected.written));
      XpDir xp;
      Prepare(xp, earlier);
      const std::string message = xp.MessageFile();
      std::string told =
          RunWith(xp, [&](testing::FaultFileSystem& walk) { walk.FillDiskAfter(room); });
      ExpectMessageSafe(xp, earlier, message, expected, told, true);
    }
  }
}

// The same walk with SIGTERM at each operation, in a forked run: the message is delivered
// whole or kept, no work file is left, and the next run delivers it whole.
TEST(RunWalk, SigtermAtEveryFileOperation) {
  for (bool earlier : {false, true}) {
    const Expected expected = CleanRuns(earlier);
    for (int kind = 0; kind < kOperations; ++kind) {
      for (int index = 0; index < expected.counts[kind]; ++index) {
        SCOPED_TRACE(Start(earlier) + std::string("SIGTERM at ") + kOperationNames[kind] + " #" +
                     std::to_string(index));
        XpDir xp;
        Prepare(xp, earlier);
        const std::string message = xp.MessageFile();
        pid_t child = ::fork();
        if (child == 0) {
          platform::SetFatalSignalCleanup(&platform::RemoveScratchFilesNow);
          auto host = xp.MakeFileSystem();
          testing::FaultFileSystem walk(*host);
          walk.AtNth(static_cast<Operation>(kind), index, [] { ::kill(::getpid(), SIGTERM); });
          xp.Run({kDown, kEnter, kEsc}, &walk);
          ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        const std::string added = Added(xp, earlier);
        bool delivered = !added.empty();
        bool kept = xp.Exists("TEMP/KVXMMSG.TMP");
        EXPECT_NE(delivered, kept) << "delivered " << delivered << ", kept " << kept;
        if (delivered) {
          EXPECT_EQ(WithoutMid(added), expected.with_attachment);
        }
        if (kept) {
          EXPECT_EQ(xp.MessageFile(), message);
        }
        // Nothing half-made stays behind, and the next run starts clean.
        EXPECT_TRUE(xp.Names("TEMP").empty() ||
                    xp.Names("TEMP") == std::vector<std::string>{"KVXMMSG.TMP"});
        for (const std::string& name : xp.Names("AUTOEXEC")) EXPECT_EQ(name, "BOXA.IPS");
        if (kept) {
          xp.Run({kDown, kEnter, kEsc});
          EXPECT_EQ(WithoutMid(Added(xp, earlier)), expected.with_attachment);
          EXPECT_TRUE(xp.Names("TEMP").empty());
        }
      }
    }
  }
}

// XP's message removed by someone else at each operation in turn. Once it was read, the work
// files are its only copy: it is delivered whole, and no word says it was kept or not sent.
// Removed before it was read, the run says it could not read it and leaves nothing behind.
TEST(RunWalk, XpsMessageRemovedAtEveryFileOperation) {
  for (bool earlier : {false, true}) {
    const Expected expected = CleanRuns(earlier);
    for (int kind = 0; kind < kOperations; ++kind) {
      for (int index = 0; index < expected.counts[kind]; ++index) {
        SCOPED_TRACE(Start(earlier) + std::string("message removed at ") + kOperationNames[kind] +
                     " #" + std::to_string(index));
        XpDir xp;
        Prepare(xp, earlier);
        auto host = xp.MakeFileSystem();
        testing::FaultFileSystem walk(*host);
        walk.AtNth(static_cast<Operation>(kind), index,
                   [&] { std::filesystem::remove(xp.Host("TEMP/KVXMMSG.TMP")); });
        testing::RunOutcome outcome = xp.Run({kDown, kEnter, kEsc, kEsc}, &walk);
        const std::string added = WithoutMid(Added(xp, earlier));
        if (outcome.console.find("Fehler beim Einlesen der Nachricht.") != std::string::npos) {
          EXPECT_TRUE(added.empty());
        } else {
          EXPECT_EQ(added, expected.with_attachment) << outcome.console;
          EXPECT_EQ(outcome.console.find("Nachricht bleibt erhalten"), std::string::npos)
              << outcome.console;
          EXPECT_EQ(outcome.console.find("Fehler beim Ablegen"), std::string::npos)
              << outcome.console;
          EXPECT_TRUE(outcome.diagnostics.empty()) << outcome.diagnostics.front();
        }
        EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
        EXPECT_TRUE(xp.Names("TEMP").empty());
        for (const std::string& name : xp.Names("AUTOEXEC")) EXPECT_EQ(name, "BOXA.IPS");
      }
    }
  }
}

// SIGKILL, which no handler sees, at each operation in a forked run; then the next run. The
// message reaches the import directory exactly once: never lost, never sent twice, also when
// the kill falls between the rename and the removal of XP's message.
TEST(RunWalk, SigkillAtEveryFileOperationThenTheNextRun) {
  for (bool earlier : {false, true}) {
    const Expected expected = CleanRuns(earlier);
    for (int kind = 0; kind < kOperations; ++kind) {
      for (int index = 0; index < expected.counts[kind]; ++index) {
        SCOPED_TRACE(Start(earlier) + std::string("SIGKILL at ") + kOperationNames[kind] + " #" +
                     std::to_string(index));
        XpDir xp;
        Prepare(xp, earlier);
        pid_t child = ::fork();
        if (child == 0) {
          auto host = xp.MakeFileSystem();
          testing::FaultFileSystem walk(*host);
          walk.AtNth(static_cast<Operation>(kind), index, [] { ::kill(::getpid(), SIGKILL); });
          xp.Run({kDown, kEnter, kEsc}, &walk);
          ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        xp.Run({kDown, kEnter, kEsc});
        EXPECT_EQ(WithoutMid(Added(xp, earlier)), expected.with_attachment);
        EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
        EXPECT_TRUE(xp.Names("TEMP").empty());
        EXPECT_EQ(xp.Names("AUTOEXEC"), std::vector<std::string>{"BOXA.IPS"});
      }
    }
  }
}

}  // namespace
}  // namespace korvaxi
