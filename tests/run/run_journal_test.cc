// The journal and the delivery around it, as whole runs: runs killed between the rename and
// the removal of XP's message, message-IDs of runs started together, XP's message replaced
// while the run works, a message without LEN after an earlier result, a journal of the first
// format.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "run/journal.h"
#include "support/fault_file_system.h"
#include "support/forwarding_file_system.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::kEsc;
using testing::Lines;
using testing::Split;
using testing::XpDir;

// Kills its process, as SIGKILL or a power loss would end it, when XP's message is about to be
// removed: right after the rename that delivered it.
class KilledAtTheRemoval : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  DosCode Delete(std::string_view path) override {
    if (UpperText(path).find("KVXMMSG") != std::string::npos) ::kill(::getpid(), SIGKILL);
    return inner_.Delete(path);
  }
};

// Runs the program in a child that is killed right after its rename; false when it was not.
bool KilledAfterTheRename(const XpDir& xp) {
  pid_t child = ::fork();
  if (child == 0) {
    auto host = xp.MakeFileSystem();
    KilledAtTheRemoval killed(*host);
    xp.Run({kEsc, kEsc}, &killed);
    ::_exit(0);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
         WTERMSIG(status) == SIGKILL;
}

std::string MessageWithMid(const std::string& mid) {
  return Lines({"EMP: a@b", mid, "LEN: 5", "X-XP-BOX: BOXA", ""}) + "text\r\n";
}

// Whatever the MID line holds after its "@" (which the new line keeps), a run killed after its
// rename leaves a journal that the next run reads: the message is in the import directory once,
// never twice. (A MID line longer than the journal's 4,096 bytes, or one with a TAB or a control
// byte, once made a journal the next run took for foreign, and the message went out again.)
TEST(RunJournal, ARunKilledAfterItsRenameIsSettledWhateverItsMidLine) {
  const std::vector<std::pair<const char*, std::string>> mids = {
      {"usual", "MID: a1@box.example"},
      {"over 4096 bytes", "MID: a1@" + std::string(5000, 'x') + ".example"},
      {"with a TAB", "MID: a1@box\t.example"},
      {"with control bytes", "MID: a1@box\x01\x1b[2J\x7f.example"},
      {"with a percent sign", "MID: a1@100%.example"},
  };
  for (const auto& [name, mid] : mids) {
    SCOPED_TRACE(name);
    XpDir xp;
    xp.SetMessage(MessageWithMid(mid));
    ASSERT_TRUE(KilledAfterTheRename(xp));
    ASSERT_TRUE(xp.Exists("TEMP/KVXJRNL.TMP"));
    ASSERT_TRUE(xp.Exists("TEMP/KVXMMSG.TMP"));
    const std::string delivered = xp.Read("AUTOEXEC/BOXA.IPS");
    testing::RunOutcome next = xp.Run({kEsc, kEsc});
    EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS"), delivered);  // not sent again
    EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
    EXPECT_TRUE(xp.Names("TEMP").empty());
    EXPECT_NE(next.console.find("Die Nachricht war bereits abgelegt: C:\\AUTOEXEC\\BOXA.IPS"),
              std::string::npos)
        << next.console;
  }
}

// What the journal proves is the delivered message at its place, not a MID line: a result
// that holds the same MID line in another message (XP imported ours, another delivery came)
// does not settle the journal, and the message is sent. So is one whose result grew by
// another run's message after it: ours is still at its place, and is not sent again.
TEST(RunJournal, TheResultMustHoldTheDeliveredMessageAtItsPlace) {
  struct Case {
    const char* name;
    std::function<void(const XpDir&, const std::string&)> meanwhile;
    bool settled;
  };
  const std::vector<Case> cases = {
      {"another message with the same MID line",
       [](const XpDir& xp, const std::string& delivered) {
         std::string mid = delivered.substr(delivered.find("MID: "));
         mid = mid.substr(0, mid.find("\r\n"));
         xp.Write("AUTOEXEC/BOXA.IPS", Lines({"EMP: c@d", mid, "LEN: 5", ""}) + "new\r\n");
       },
       false},
      {"the delivered message with another one after it",
       [](const XpDir& xp, const std::string& delivered) {
         xp.Write("AUTOEXEC/BOXA.IPS", delivered + Lines({"EMP: c@d", "LEN: 5", ""}) + "new\r\n");
       },
       true},
      {"another message of the same size at its place",
       [](const XpDir& xp, const std::string& delivered) {
         std::string other = delivered;
         other.replace(other.find("EMP: a@b"), 8, "EMP: a@c");
         xp.Write("AUTOEXEC/BOXA.IPS", other);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp;
    xp.SetMessage(MessageWithMid("MID: a1@box.example"));
    ASSERT_TRUE(KilledAfterTheRename(xp));
    c.meanwhile(xp, xp.Read("AUTOEXEC/BOXA.IPS"));
    const std::string before = xp.Read("AUTOEXEC/BOXA.IPS");
    xp.Run({kEsc, kEsc});
    EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
    EXPECT_TRUE(xp.Names("TEMP").empty());
    const std::string after = xp.Read("AUTOEXEC/BOXA.IPS");
    if (c.settled) {
      EXPECT_EQ(after, before);
    } else {
      ASSERT_EQ(after.rfind(before, 0), 0u);
      EXPECT_NE(after.find("text\r\n", before.size()), std::string::npos);
    }
  }
}

// A journal that a build before this format left (killed just before an upgrade) is still
// honoured, by its FNV-1a hash of XP's message and the MID line the result holds.
TEST(RunJournal, AJournalOfTheFirstFormatIsHonoured) {
  XpDir xp;
  const std::string message = MessageWithMid("MID: a1@box.example");
  xp.SetMessage(message);
  ASSERT_TRUE(KilledAfterTheRename(xp));
  const std::string delivered = xp.Read("AUTOEXEC/BOXA.IPS");
  std::string mid = delivered.substr(delivered.find("MID: "));
  mid = mid.substr(0, mid.find("\r\n"));
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(ContinueHash(kFnvStart, message)));
  xp.Write("TEMP/KVXJRNL.TMP", "KORVAXI journal 1\r\nresult=C:\\AUTOEXEC\\BOXA.IPS\r\nmid=" + mid +
                                   "\r\nmessage=" + std::to_string(message.size()) + " " + hash +
                                   "\r\n");
  testing::RunOutcome next = xp.Run({kEsc, kEsc});
  EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS"), delivered);
  EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
  EXPECT_TRUE(xp.Names("TEMP").empty());
  EXPECT_NE(next.console.find("Die Nachricht war bereits abgelegt"), std::string::npos);
}

// Thirty runs started at once, each in its own XP directory, give thirty message-IDs. (A seed
// of the time of day in hundredths gave them five.)
TEST(RunMid, RunsStartedTogetherGetMessageIdsOfTheirOwn) {
  constexpr int kRuns = 30;
  std::vector<std::unique_ptr<XpDir>> dirs;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    dirs.push_back(std::make_unique<XpDir>());
    dirs.back()->SetMessage(testing::Message());
    pid_t child = ::fork();
    if (child == 0) {
      ::close(start[1]);
      char go;
      if (::read(start[0], &go, 1) < 0) ::_exit(1);  // all begin when the pipe closes
      dirs.back()->Run({kEsc});
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> mids;
  for (const auto& xp : dirs) mids.insert(Split(xp->Read("AUTOEXEC/BOXA.IPS")).Value("MID"));
  EXPECT_EQ(mids.size(), static_cast<std::size_t>(kRuns));
}

// XP's message replaced while the selector is shown: the message as it was read is delivered;
// the file at its name now is none the run read, so it stays as it is, unsent, and the
// console and standard error say so. One touched or written anew with the same bytes is
// still the message, and goes. (It was deleted unsent, without a word.)
TEST(RunReplaced, AMessageReplacedMeanwhileStaysUnsentAndTheUserIsTold) {
  const std::string read = testing::Message("the text as it was read\r\n");
  const std::string other = testing::Message("a message written meanwhile\r\n");
  struct Case {
    const char* name;
    std::function<void(const XpDir&)> meanwhile;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"renamed over it",
       [&](const XpDir& xp) {
         xp.Write("TEMP/NEW.TMP", other);
         std::filesystem::rename(xp.Host("TEMP/NEW.TMP"), xp.Host("TEMP/KVXMMSG.TMP"));
       },
       true},
      {"written anew in place", [&](const XpDir& xp) { xp.SetMessage(other); }, true},
      {"written anew with the same bytes", [&](const XpDir& xp) { xp.SetMessage(read); }, false},
      {"its mode changed",
       [](const XpDir& xp) {
         std::filesystem::permissions(xp.Host("TEMP/KVXMMSG.TMP"),
                                      std::filesystem::perms::owner_exec,
                                      std::filesystem::perm_options::add);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp;
    xp.SetMessage(read);
    platform::VirtualTerminal terminal;
    bool done = false;
    terminal.on_key_wait = [&](const platform::VirtualTerminal&) {
      if (!done) c.meanwhile(xp);
      done = true;
    };
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc}, nullptr, &terminal);
    EXPECT_NE(Split(xp.Read("AUTOEXEC/BOXA.IPS")).body.find("the text as it was read"),
              std::string::npos);
    EXPECT_FALSE(xp.Exists("TEMP/KVXJRNL.TMP"));
    const std::string told =
        "XPs Nachricht wurde w\x84hrend der Arbeit durch eine andere Datei ersetzt: "
        "C:\\TEMP\\KVXMMSG.TMP\r\n"
        "Abgelegt ist die Nachricht wie gelesen; die neue Datei bleibt ungesendet und "
        "unver\x84ndert.\r\n";
    if (c.replaced) {
      EXPECT_EQ(xp.MessageFile(), other);
      EXPECT_NE(outcome.console.find(told), std::string::npos) << outcome.console;
      ASSERT_FALSE(outcome.diagnostics.empty());
      EXPECT_EQ(outcome.diagnostics.back(),
                xp.Host("TEMP/KVXMMSG.TMP").string() +
                    " was replaced by another file while this run worked; the message as it was "
                    "read was delivered, the file there now was neither sent nor changed");
    } else {
      EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
      EXPECT_EQ(outcome.console.find("ersetzt"), std::string::npos);
    }
  }
}

// A message without a LEN line after an earlier result gets one that counts its body, before
// its header's empty line, so that XP and the next run can tell the two apart; alone it goes
// without, as it came. (Appended without, it made the import file damaged for the next run.)
TEST(RunLength, AMessageWithoutLenAfterAnEarlierResultGetsOne) {
  const std::string earlier = Lines({"EMP: x@y", "LEN: 5", ""}) + "old\r\n";
  const std::string message =
      Lines({"EMP: a@b", "MID: a1@box.example", "X-XP-BOX: BOXA", ""}) + "no length\r\n";
  {
    XpDir xp;
    xp.SetMessage(message);
    xp.Run({kEsc});
    EXPECT_EQ(Split(xp.Read("AUTOEXEC/BOXA.IPS")).Value("LEN"), "<none>");
  }
  XpDir xp;
  xp.Write("AUTOEXEC/BOXA.IPS", earlier);
  xp.SetMessage(message);
  xp.Run({kEsc});
  const std::string result = xp.Read("AUTOEXEC/BOXA.IPS");
  ASSERT_EQ(result.rfind(earlier, 0), 0u);
  testing::Delivered added = Split(result.substr(earlier.size()));
  ASSERT_TRUE(added.complete);
  EXPECT_EQ(added.Value("LEN"), std::to_string(added.body.size()));
  EXPECT_EQ(added.header.back(), "LEN: " + std::to_string(added.body.size()));
  // The next run finds the import file whole and adds its message after it.
  xp.SetMessage(testing::Message("third\r\n"));
  testing::RunOutcome next = xp.Run({kEsc});
  EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP")) << next.console;
  EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS").rfind(result, 0), 0u);
}

}  // namespace
}  // namespace korvaxi
