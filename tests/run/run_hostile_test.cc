// Whole runs in a hostile world: links planted at the names the run writes, a second run on
// the same XP directory, configuration values that would break the header.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/forwarding_file_system.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::ScopedTempDir;
using testing::Split;
using testing::XpDir;
namespace fs = std::filesystem;

void ExpectDeliveredPlainFile(const XpDir& xp) {
  fs::path result = xp.Host("AUTOEXEC/BOXA.IPS");
  EXPECT_FALSE(fs::is_symlink(result));
  ASSERT_TRUE(fs::is_regular_file(result));
  testing::Delivered out = Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  ASSERT_TRUE(out.complete);
  EXPECT_EQ(out.Value("LEN"), std::to_string(out.body.size()));
  EXPECT_NE(out.body.find("Hallo Welt"), std::string::npos);
  EXPECT_EQ(xp.Names("AUTOEXEC"), std::vector<std::string>{"BOXA.IPS"});
}

TEST(RunLinks, LinksAtTheImportNamesAreReplacedNeverFollowed) {
  struct Case {
    const char* name;  // where the link is planted
    bool dangling;
  };
  for (Case c : {Case{"BOXA.TMP", false}, Case{"BOXA.TMP", true}, Case{"BOXA.IPS", false},
                 Case{"BOXA.IPS", true}}) {
    SCOPED_TRACE(std::string(c.name) + (c.dangling ? " dangling" : ""));
    XpDir xp;
    ScopedTempDir outside;
    fs::path target = outside.path() / "private.txt";
    if (!c.dangling) outside.Write("private.txt", "PRIVATE");
    fs::create_symlink(target, xp.Host("AUTOEXEC") / c.name);
    xp.SetMessage(testing::Message());
    xp.Run({kEsc});
    ExpectDeliveredPlainFile(xp);
    // The file the link led to is neither changed, nor made, nor sent.
    EXPECT_EQ(fs::exists(target), !c.dangling);
    if (!c.dangling) {
      EXPECT_EQ(outside.Read("private.txt"), "PRIVATE");
    }
    EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS").find("PRIVATE"), std::string::npos);
    EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
  }
}

// A second name of another file at <Box>.IPS is no earlier result of ours either: read, it
// would send that file out.
TEST(RunLinks, AHardLinkAtTheResultIsNeverReadAsAnEarlierResult) {
  XpDir xp;
  ScopedTempDir outside;
  outside.Write("private.txt", "EMP: x@y\r\nLEN: 9\r\n\r\nPRIVATE\r\n");
  fs::create_hard_link(outside.path() / "private.txt", xp.Host("AUTOEXEC/BOXA.IPS"));
  xp.SetMessage(testing::Message());
  xp.Run({kEsc});
  ExpectDeliveredPlainFile(xp);
  EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS").find("PRIVATE"), std::string::npos);
  EXPECT_EQ(outside.Read("private.txt"), "EMP: x@y\r\nLEN: 9\r\n\r\nPRIVATE\r\n");
  EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
}

TEST(RunLinks, LinksPlantedWhileTheSelectorIsShownAreNeverWrittenThrough) {
  for (const char* name : {"KVXMA1.TMP", "KVXHEAD1.TMP", "KVXBODY.TMP"}) {
    SCOPED_TRACE(name);
    XpDir xp;
    ScopedTempDir outside;
    outside.Write("victim.txt", "VICTIM");
    xp.Write("FILES/A.TXT", "attached");
    xp.SetMessage(testing::Message());
    platform::VirtualTerminal terminal;
    bool planted = false;
    terminal.on_key_wait = [&](const platform::VirtualTerminal&) {
      if (planted) return;
      planted = true;
      fs::path at = xp.Host("TEMP") / name;
      fs::remove(at);
      fs::create_symlink(outside.path() / "victim.txt", at);
    };
    xp.Run({kDown, kEnter, kEsc}, nullptr, &terminal);
    EXPECT_EQ(outside.Read("victim.txt"), "VICTIM");
    if (std::string(name) == "KVXBODY.TMP") {
      // The body was swapped for a link: the message cannot be completed and stays.
      EXPECT_NE(xp.MessageFile().find("Hallo Welt"), std::string::npos);
      EXPECT_FALSE(xp.Exists("AUTOEXEC/BOXA.IPS"));
    } else {
      ExpectDeliveredPlainFile(xp);
      EXPECT_NE(xp.Read("AUTOEXEC/BOXA.IPS").find("A.TXT"), std::string::npos);
    }
    EXPECT_EQ(xp.Names("TEMP").size(), fs::exists(xp.Host("TEMP/KVXMMSG.TMP")) ? 1u : 0u);
  }
}

// A part file swapped for a link after it was written would send the linked file out.
TEST(RunLinks, APartFileSwappedForALinkIsNeverRead) {
  XpDir xp;
  ScopedTempDir outside;
  outside.Write("private.txt", "PRIVATE");
  xp.Write("FILES/A.TXT", "attached");
  xp.SetMessage(testing::Message());
  platform::VirtualTerminal terminal;
  int waits = 0;
  terminal.on_key_wait = [&](const platform::VirtualTerminal&) {
    if (++waits != 3) return;  // the selector again, after the first file was encoded
    fs::path part = xp.Host("TEMP/KVXMA1.TMP");
    ASSERT_TRUE(fs::exists(part));
    fs::remove(part);
    fs::create_symlink(outside.path() / "private.txt", part);
  };
  xp.Run({kDown, kEnter, kEsc, kEsc}, nullptr, &terminal);
  EXPECT_EQ(xp.MessageFile(), testing::Message());
  EXPECT_FALSE(xp.Exists("AUTOEXEC/BOXA.IPS"));
  EXPECT_EQ(outside.Read("private.txt"), "PRIVATE");
}

TEST(RunLock, ASecondRunOnTheSameDirectoryTouchesNothingAndSaysSo) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("TEMP/KVXHEAD.TMP", "first run's header");
  xp.Write("TEMP/KVXMA1.TMP", "first run's part");
  auto first = xp.MakeFileSystem();  // the run that is still at work
  ASSERT_EQ(first->LockDirectory("C:\\TEMP"), platform::kOk);
  testing::RunOutcome second = xp.Run({kEsc});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_NE(second.console.find("Ein anderes KORVAXI arbeitet bereits in C:\\TEMP.\r\n"
                                "Programm beendet, es wurde nichts ver\x84ndert.\r\n"
                                "Weiter mit beliebiger Taste...\r\n"),
            std::string::npos)
      << second.console;
  EXPECT_EQ(second.key_waits, 1);
  ASSERT_FALSE(second.diagnostics.empty());
  EXPECT_EQ(second.diagnostics.back(), "another korvaxi is at work in " + xp.Host("TEMP").string() +
                                           "; this run changed nothing there and ended");
  EXPECT_EQ(xp.MessageFile(), testing::Message());
  EXPECT_EQ(xp.Read("TEMP/KVXHEAD.TMP"), "first run's header");
  EXPECT_EQ(xp.Read("TEMP/KVXMA1.TMP"), "first run's part");
  EXPECT_TRUE(xp.Names("AUTOEXEC").empty());
  // Once the first run has ended, the next one works as usual.
  first.reset();
  xp.Run({kEsc});
  EXPECT_TRUE(xp.Exists("AUTOEXEC/BOXA.IPS"));
  EXPECT_TRUE(xp.Names("TEMP").empty());
}

// Two runs with temporary directories of their own deliver into one import directory. The
// second one starts its delivery while the first stands between reading the earlier result
// and the rename: it must wait its turn, then add its message after the first one's.
TEST(RunLock, TwoRunsIntoOneImportDirectoryTakeTurns) {
  XpDir xp;
  xp.SetMessage(testing::Message("first\r\n"));
  xp.dir().MakeDir("SECOND");
  xp.dir().MakeDir("TEMP2");
  xp.Write("SECOND/KORVAXI.INI",
           "SOURCEDIR=C:\\FILES\r\nAUTOEXECDIR=C:\\AUTOEXEC\r\nXPTEMPDIR=C:\\TEMP2\r\n");
  xp.Write("TEMP2/KVXMMSG.TMP", testing::Message("second\r\n"));

  // The second run, in a thread; it tells when it is waiting for the import directory.
  std::mutex mutex;
  std::condition_variable changed;
  bool second_waits = false, second_done = false;
  class Waiting : public testing::ForwardingFileSystem {
   public:
    Waiting(platform::Host& inner, std::function<void()> waits)
        : ForwardingFileSystem(inner), waits_(std::move(waits)) {}
    DosCode WaitForDirectoryLock(std::string_view directory, Handle& lock) override {
      waits_();
      return inner_.WaitForDirectoryLock(directory, lock);
    }

   private:
    std::function<void()> waits_;
  };
  auto tell = [&](bool& flag) {
    std::lock_guard<std::mutex> held(mutex);
    flag = true;
    changed.notify_all();
  };
  std::thread second;
  auto start_second = [&] {
    second = std::thread([&] {
      auto host = xp.MakeFileSystem("SECOND", 60000);
      Waiting files(*host, [&] { tell(second_waits); });
      xp.Run({kEsc}, &files);
      tell(second_done);
    });
    std::unique_lock<std::mutex> held(mutex);
    changed.wait(held, [&] { return second_waits || second_done; });
  };

  // The first run starts the second when it creates its import file.
  class AtTarget : public testing::ForwardingFileSystem {
   public:
    AtTarget(platform::Host& inner, std::function<void()> action)
        : ForwardingFileSystem(inner), action_(std::move(action)) {}
    DosCode Open(std::string_view path, platform::OpenKind kind, Handle& handle) override {
      if (action_ && path.find("AUTOEXEC\\BOXA.TMP") != std::string_view::npos) {
        std::exchange(action_, nullptr)();
      }
      return inner_.Open(path, kind, handle);
    }

   private:
    std::function<void()> action_;
  };
  auto host = xp.MakeFileSystem();
  AtTarget first(*host, start_second);
  xp.Run({kEsc}, &first);
  second.join();

  const std::string result = xp.Read("AUTOEXEC/BOXA.IPS");
  testing::Delivered one = Split(result);
  ASSERT_TRUE(one.complete);
  std::size_t first_size = result.size() - one.body.size() + std::stoul(one.Value("LEN"));
  testing::Delivered two = Split(result.substr(first_size));
  ASSERT_TRUE(two.complete);
  EXPECT_EQ(two.Value("LEN"), std::to_string(two.body.size()));
  EXPECT_NE(one.body.find("first"), std::string::npos);
  EXPECT_NE(two.body.find("second"), std::string::npos);
  EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
  EXPECT_FALSE(xp.Exists("TEMP2/KVXMMSG.TMP"));
  EXPECT_EQ(xp.Names("AUTOEXEC"), std::vector<std::string>{"BOXA.IPS"});
}

TEST(RunLock, AnImportDirectoryHeldAllTheWhileKeepsTheMessage) {
  XpDir xp;
  const std::string message = testing::Message();
  xp.SetMessage(message);
  auto other = xp.MakeFileSystem();  // a run that delivers into it and does not end
  ASSERT_EQ(other->LockDirectory("C:\\AUTOEXEC"), platform::kOk);
  auto host = xp.MakeFileSystem("", 50);
  testing::RunOutcome outcome = xp.Run({kEsc, kEsc}, host.get());
  EXPECT_EQ(xp.MessageFile(), message);
  EXPECT_NE(outcome.console.find("Ein anderes KORVAXI legt gerade in C:\\AUTOEXEC ab.\r\n"
                                 "Die Nachricht bleibt erhalten: C:\\TEMP\\KVXMMSG.TMP\r\n"),
            std::string::npos)
      << outcome.console;
  ASSERT_FALSE(outcome.diagnostics.empty());
  EXPECT_EQ(outcome.diagnostics.back(),
            "another korvaxi kept delivering into " + xp.Host("AUTOEXEC").string() +
                " all the time this run waited for its turn; " +
                xp.Host("TEMP/KVXMMSG.TMP").string() + " stays: send it again later");
  EXPECT_TRUE(xp.Names("AUTOEXEC").empty());
}

// Another program (flock(1) here) holds the directory's lock: the user is told that a program
// holds it, which one as far as the host knows, and not that it is another run of this one.
class OtherProgramLock {
 public:
  explicit OtherProgramLock(const fs::path& directory) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // a group to end at once
    std::string dir = directory.string();
    const char* argv[] = {"flock", dir.c_str(), "sh", "-c", "echo held; exec sleep 60", nullptr};
    started_ =
        posix_spawnp(&pid_, "flock", &actions, &attributes, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    char held[5] = {};
    started_ = started_ && ::read(out[0], held, 4) == 4;  // "held": the lock is taken
    ::close(out[0]);
  }
  ~OtherProgramLock() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool started() const { return started_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  bool started_ = false;
};

TEST(RunLock, ALockThatAnotherProgramHoldsIsNotCalledAnotherRun) {
  for (const char* locked : {"TEMP", "AUTOEXEC"}) {
    SCOPED_TRACE(locked);
    XpDir xp;
    const std::string message = testing::Message();
    xp.SetMessage(message);
    OtherProgramLock other(xp.Host(locked));
    if (!other.started()) GTEST_SKIP() << "flock(1) is not installed";
    auto host = xp.MakeFileSystem("", 50);
    testing::RunOutcome outcome = xp.Run({kEsc, kEsc}, host.get());
    EXPECT_EQ(xp.MessageFile(), message);
    EXPECT_EQ(outcome.console.find("KORVAXI arbeitet"), std::string::npos) << outcome.console;
    EXPECT_EQ(outcome.console.find("KORVAXI legt"), std::string::npos) << outcome.console;
    EXPECT_NE(
        outcome.console.find("Ein anderes Programm sperrt C:\\" + std::string(locked) + ".\r\n"),
        std::string::npos)
        << outcome.console;
    ASSERT_FALSE(outcome.diagnostics.empty());
    EXPECT_EQ(
        outcome.diagnostics.back().rfind(
            xp.Host(locked).string() + (locked == std::string("TEMP") ? " is" : " was") +
                " locked by another program (flock, process " + std::to_string(other.pid()) + ")",
            0),
        0u)
        << outcome.diagnostics.back();
  }
}

// The import directory's name comes to lead to another directory, where another run is at
// work, while this run holds the one it locked: at any point from the lock to the rename,
// nothing of the other run is touched, nothing is delivered into either directory, and the
// message stays, as the console and standard error say.
TEST(RunLock, AnImportDirectoryReplacedWhileHeldKeepsTheMessageAndTouchesNoOtherRun) {
  enum class When { kLocked, kResultLookedAt, kTargetCreated };
  class Replacing : public testing::ForwardingFileSystem {
   public:
    Replacing(platform::Host& inner, When when, std::function<void()> replace)
        : ForwardingFileSystem(inner), when_(when), replace_(std::move(replace)) {}
    DosCode WaitForDirectoryLock(std::string_view directory, Handle& lock) override {
      DosCode code = inner_.WaitForDirectoryLock(directory, lock);
      At(When::kLocked);
      return code;
    }
    DosCode Stat(std::string_view path, platform::EntryInfo& info) override {
      DosCode code = inner_.Stat(path, info);
      if (path.ends_with("AUTOEXEC\\BOXA.IPS")) At(When::kResultLookedAt);
      return code;
    }
    DosCode Open(std::string_view path, platform::OpenKind kind, Handle& handle) override {
      DosCode code = inner_.Open(path, kind, handle);
      if (kind == platform::OpenKind::kCreateNew) At(When::kTargetCreated);
      return code;
    }

   private:
    void At(When now) {
      if (now == when_ && replace_) std::exchange(replace_, nullptr)();
    }
    When when_;
    std::function<void()> replace_;
  };
  for (When when : {When::kLocked, When::kResultLookedAt, When::kTargetCreated}) {
    SCOPED_TRACE(static_cast<int>(when));
    XpDir xp;
    const std::string message = testing::Message();
    xp.SetMessage(message);
    xp.dir().MakeDir("OTHER");
    xp.Write("OTHER/BOXA.TMP", "another run's unfinished message");
    xp.Write("OTHER/BOXA.IPS", "another run's delivered message");
    auto host = xp.MakeFileSystem();
    Replacing files(*host, when, [&] {
      fs::rename(xp.Host("AUTOEXEC"), xp.Host("LOCKED"));
      fs::create_directory_symlink(xp.Host("OTHER"), xp.Host("AUTOEXEC"));
    });
    testing::RunOutcome outcome = xp.Run({kEsc}, &files);
    ASSERT_TRUE(fs::is_symlink(xp.Host("AUTOEXEC")));
    EXPECT_EQ(xp.MessageFile(), message);
    EXPECT_EQ(xp.Read("OTHER/BOXA.TMP"), "another run's unfinished message");
    EXPECT_EQ(xp.Read("OTHER/BOXA.IPS"), "another run's delivered message");
    EXPECT_TRUE(xp.Names("LOCKED").empty());
    EXPECT_EQ(xp.Names("TEMP"), std::vector<std::string>{"KVXMMSG.TMP"});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_NE(outcome.console.find("Fehler beim Ablegen der Nachricht.\r\n"
                                   "C:\\AUTOEXEC wurde beim Ablegen durch ein anderes "
                                   "Verzeichnis ersetzt.\r\n"
                                   "Die Nachricht bleibt erhalten: C:\\TEMP\\KVXMMSG.TMP\r\n"),
              std::string::npos)
        << outcome.console;
    ASSERT_FALSE(outcome.diagnostics.empty());
    EXPECT_EQ(outcome.diagnostics.back(),
              xp.Host("AUTOEXEC").string() +
                  " was replaced by another directory while this run waited for it or delivered "
                  "into it; nothing was delivered into either, and " +
                  xp.Host("TEMP/KVXMMSG.TMP").string() + " stays: send it again");
  }
}

// A file system that cannot lock a directory at all (a network mount without locks) still
// gets the message, as it does without the temporary directory's lock.
TEST(RunLock, AHostThatCannotLockTheImportDirectoryStillDelivers) {
  class WithoutLocks : public testing::ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    DosCode WaitForDirectoryLock(std::string_view, Handle&) override {
      return platform::kGeneralFailure;
    }
  };
  XpDir xp;
  xp.SetMessage(testing::Message());
  auto host = xp.MakeFileSystem();
  WithoutLocks files(*host);
  xp.Run({kEsc}, &files);
  ExpectDeliveredPlainFile(xp);
  EXPECT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
}

// The run holds the lock of its temporary directory all along: as its import directory it is
// its own already, not another run's.
TEST(RunLock, AnImportDirectoryThatIsTheTemporaryDirectoryIsNotWaitedFor) {
  XpDir xp("SOURCEDIR=C:\\FILES\r\nAUTOEXECDIR=C:\\TEMP\r\nXPTEMPDIR=C:\\TEMP\r\n");
  xp.SetMessage(testing::Message());
  auto host = xp.MakeFileSystem("", 50);
  xp.Run({kEsc}, host.get());
  EXPECT_EQ(xp.Names("TEMP"), std::vector<std::string>{"BOXA.IPS"});
}

// A program still writing into a file at <Box>.TMP (an earlier run cut off in its copy) must
// not write into the delivered message: the run makes a new file at that name.
TEST(RunLinks, AFileStillOpenAtTheTargetNameTakesNoneOfTheMessage) {
  XpDir xp;
  xp.SetMessage(testing::Message());
  std::ofstream writer(xp.Host("AUTOEXEC/BOXA.TMP"), std::ios::binary);
  writer << "half a message from before";
  writer.flush();
  xp.Run({kEsc});
  writer << "INTRUDER";
  writer.flush();
  ExpectDeliveredPlainFile(xp);
  const std::string result = xp.Read("AUTOEXEC/BOXA.IPS");
  EXPECT_EQ(result.find("INTRUDER"), std::string::npos);
  EXPECT_EQ(result.find("half a message"), std::string::npos);
}

TEST(RunAddHeader, AControlCharacterNeverReachesTheHeaderAndTheUserIsTold) {
  XpDir xp(testing::Ini("NO", "ADDHEADER=X-Note: a\nTYP: BIN\r\n"));
  xp.SetMessage(testing::Message());
  platform::VirtualTerminal terminal;
  std::string error_screen;
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
    error_screen += testing::ScreenText(t.shown);
  };
  xp.Run({kEsc}, nullptr, &terminal);
  EXPECT_NE(error_screen.find("unbekanntes Kommando in INI-Datei"), std::string::npos);
  std::string delivered = xp.Read("AUTOEXEC/BOXA.IPS");
  EXPECT_EQ(delivered.find("X-Note"), std::string::npos);
  testing::Delivered out = Split(delivered);
  ASSERT_TRUE(out.complete);
  for (const std::string& line : out.header) EXPECT_EQ(line.find('\n'), std::string::npos);
}

// Found by fuzzing the configuration: cut at the NUL, the import file and its final name
// were one file beside the import directory, and the message was removed as delivered.
TEST(RunBadSettings, ANulInTheImportDirectoryKeepsTheMessage) {
  XpDir xp("SOURCEDIR=C:\\FILES\r\nXPTEMPDIR=C:\\TEMP\r\nAUTOEXECDIR=C:\\INBOX" +
           std::string(1, '\0') + "\\AUTOEXEC\r\n");
  xp.SetMessage(testing::Message());
  xp.Run({kEsc});
  EXPECT_EQ(xp.MessageFile(), testing::Message());
  EXPECT_FALSE(xp.Exists("INBOX"));
  EXPECT_TRUE(xp.Names("AUTOEXEC").empty());
}

}  // namespace
}  // namespace korvaxi
