#include "encode/attachment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "encode/encode_fixture.h"
#include "encode/part_header.h"
#include "support/fault_file_system.h"

namespace korvaxi {
namespace {

using testing::DosDrive;
using testing::EncodeTest;
constexpr ErrorCode kFileUnreadable = ErrorCode::kFileUnreadable;
constexpr ErrorCode kPartNotCreated = ErrorCode::kPartNotCreated;

// A full line takes 54 bytes and gives 72 characters, so 53, 54 and 55 lie around the first line
// end and 108 ends the second line exactly. 884736 bytes are 16384 such lines, and 1769473 are two
// blocks and one byte.
TEST_F(EncodeTest, PartFilesAreStandardBase64In72CharacterLines) {
  // Around the line length, a few kilobytes, and the encoder's own blocks of 884736 bytes.
  const std::size_t sizes[] = {0,    1,    2,    3,    53,     54,     55,     108,
                               2048, 2049, 2102, 2103, 884736, 884737, 884790, 1769473};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string bytes = testing::SampleBytes(size, static_cast<unsigned>(size));
    EncodeBytes("DATA.PDF", bytes);
    EXPECT_EQ(error_code_, ErrorCode::kNone);
    EXPECT_EQ(Part(), ExpectedPart("DATA.PDF", bytes));
  }
}

TEST_F(EncodeTest, SmallFilesLineByLine) {
  const std::string header = BuildPartHeader("X.BIN", settings_.MimeTypes) + "\r\n";
  // An empty file stops after the header's blank line, without the closing blank line that the
  // others have. Of the 55 bytes of 0xFF, 54 fill a line; the last one gives the bits 111111 and
  // 11, filled up to 110000, which are '/' and 'w', and then two '='.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"M", "TQ==\r\n\r\n"},
      {"Ma", "TWE=\r\n\r\n"},
      {std::string(54, '\0'), std::string(72, 'A') + "\r\n\r\n"},
      {std::string(55, '\xFF'), std::string(72, '/') + "\r\n/w==\r\n\r\n"},
  };
  for (const auto& [bytes, lines] : cases) {
    SCOPED_TRACE(bytes.size());
    EncodeBytes("X.BIN", bytes);
    EXPECT_EQ(Part(), header + lines);
  }
}

TEST_F(EncodeTest, NumberedPartFiles) {
  EncodeBytes("TEN.TXT", "tenth", 10);
  EXPECT_EQ(error_code_, ErrorCode::kNone);
  EXPECT_EQ(Part(10), ExpectedPart("TEN.TXT", "tenth"));
  // The number reaches the encoder only within the part path of its context, so nothing may turn
  // up under number 1.
  EXPECT_FALSE(PartExists(1));
}

TEST_F(EncodeTest, LeftoverPartFileIsEmptiedAndRewritten) {
  // The part for "abc" is far shorter than 100000 bytes, so writing over the old file without
  // emptying it would leave a tail of x.
  drive_.dir().Write("TEMP/KVXMA1.TMP", std::string(100000, 'x'));
  EncodeBytes("A.TXT", "abc");
  EXPECT_EQ(error_code_, ErrorCode::kNone);
  EXPECT_EQ(Part(), ExpectedPart("A.TXT", "abc"));
}

TEST_F(EncodeTest, BusyBoxShowsProgressAndIsGoneAfterwards) {
  const platform::VideoMemory before = screen_.video;
  // Three whole blocks on a track of 40 cells, rounded down: 40 * 1 / 3 is 13, 40 * 2 / 3 is 26,
  // and the end is 40.
  EncodeBytes("BIG.BIN", testing::SampleBytes(3 * 884736));
  EXPECT_EQ(error_code_, ErrorCode::kNone);
  EXPECT_EQ(screen_.video.cells, before.cells);
  EXPECT_FALSE(screen_.BoxesOpen());
  EXPECT_NE(terminal_.title.find("Datei wird kodiert..."), std::string::npos) << terminal_.title;
  // A step before each block read; the last read finds the end.
  EXPECT_EQ(terminal_.track, (std::vector<int>{0, 13, 26, 40}));
}

TEST_F(EncodeTest, EmptyFileShowsNoProgress) {
  EncodeBytes("EMPTY", "");
  EXPECT_EQ(error_code_, ErrorCode::kNone);
  // The recorder notes the first count it sees, so a single 0 means that the box was shown and no
  // cell was filled.
  EXPECT_EQ(terminal_.track, std::vector<int>{0});
}

TEST_F(EncodeTest, FileThatChangedSinceItWasListedIsEncodedAsItIsNow) {
  const std::string bytes = testing::SampleBytes(2 * 884736 + 5);
  drive_.dir().Write("IN/GROWN.BIN", bytes);
  // A share of the listed 100 bytes would run far past the 40 cells once the first block of 884736
  // bytes is read, so the track has to stop at its end.
  Encode(DosDrive::Dos("IN/GROWN.BIN"), "GROWN.BIN", 100);
  EXPECT_EQ(error_code_, ErrorCode::kNone);
  EXPECT_EQ(Part(), ExpectedPart("GROWN.BIN", bytes));
  for (int filled : terminal_.track) EXPECT_LE(filled, 40);
  EXPECT_EQ(terminal_.track.back(), 40);

  drive_.dir().Write("IN/SHRUNK.BIN", "tiny");
  Encode(DosDrive::Dos("IN/SHRUNK.BIN"), "SHRUNK.BIN", 5000, 2);
  EXPECT_EQ(error_code_, ErrorCode::kNone);
  EXPECT_EQ(Part(2), ExpectedPart("SHRUNK.BIN", "tiny"));
}

TEST_F(EncodeTest, UnreadableOrUnwritable) {
  struct Case {
    const char* what;
    std::string path;
    std::string temp_dir;
    ErrorCode error;
  };
  drive_.dir().Write("IN/A.TXT", "abc");
  drive_.dir().MakeDir("IN/SUB");
  // A.TXT exists in the last two cases, so there only the temporary directory can be the cause of
  // the error.
  const Case cases[] = {
      {"missing file", "C:\\IN\\NONE.TXT", "C:\\TEMP", kFileUnreadable},
      {"a directory", "C:\\IN\\SUB", "C:\\TEMP", kFileUnreadable},
      {"missing temporary directory", "C:\\IN\\A.TXT", "C:\\NOTEMP", kPartNotCreated},
      {"missing drive", "C:\\IN\\A.TXT", "Q:\\TEMP", kPartNotCreated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Encode builds the part path from settings_, so the directory must be set before the call.
    settings_.TempDir = c.temp_dir;
    Encode(c.path, "A.TXT", 3);
    EXPECT_EQ(error_code_, c.error);
    // PartExists looks in C:\TEMP whatever TempDir says, so for the last two cases this shows that
    // no part was put there instead.
    EXPECT_FALSE(PartExists());
    EXPECT_FALSE(screen_.BoxesOpen());
  }
}

TEST_F(EncodeTest, FaultsLeaveNoPartFile) {
  // Two blocks of 16384 lines and 1000 bytes more; the header of BIG.BIN is 165 bytes.
  constexpr std::size_t kBlockOut = 16384 * 74;
  // 165 + 2 is the header with its blank line. The last 1000 bytes are 18 lines of 54 and 28 bytes
  // more, which make 10 groups of 4 characters; the final 4 are that line's CR LF and the closing
  // blank line.
  constexpr std::size_t kPartSize = 165 + 2 + 2 * kBlockOut + 18 * 74 + 40 + 4;
  using Fault = testing::FaultFileSystem;
  struct Case {
    const char* what;
    std::function<void(Fault&)> inject;
    ErrorCode error;
  };
  // The disk limits aim at places in the part file: 50 lies inside the header, and 2 * kBlockOut +
  // 100 lies 67 bytes before the end of the second block, since the header and its blank line take
  // 167.
  const Case cases[] = {
      {"read fails in the first block", [](Fault& f) { f.FailReadsAfter(1000, 162); },
       kFileUnreadable},
      {"read fails in a later block", [](Fault& f) { f.FailReadsAfter(884736 + 10, 162); },
       kFileUnreadable},
      {"disk full in the header", [](Fault& f) { f.FillDiskAfter(50); }, kPartNotCreated},
      {"disk full in a later block", [](Fault& f) { f.FillDiskAfter(2 * kBlockOut + 100); },
       kPartNotCreated},
      {"disk full at the last byte", [](Fault& f) { f.FillDiskAfter(kPartSize - 1); },
       kPartNotCreated},
      {"closing the part file fails", [](Fault& f) { f.FailCloses(162); }, kPartNotCreated},
      {"part file cannot be created", [](Fault& f) { f.FailPath("C:\\TEMP", 5, true); },
       kPartNotCreated},
      {"drive not ready", [](Fault& f) { f.FailPath("C:\\IN\\", 152); }, kFileUnreadable},
  };
  const std::string bytes = testing::SampleBytes(2 * 884736 + 1000);
  drive_.dir().Write("IN/BIG.BIN", bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fault faulty(drive_.fs());
    c.inject(faulty);
    FileServices files(faulty);
    Encode(DosDrive::Dos("IN/BIG.BIN"), "BIG.BIN", bytes.size(), 1, &files);
    EXPECT_EQ(error_code_, c.error);
    EXPECT_FALSE(PartExists());
    EXPECT_EQ(faulty.open_files, 0);
    EXPECT_FALSE(screen_.BoxesOpen());
  }
  // Without a fault the same file fills exactly that many bytes.
  Encode(DosDrive::Dos("IN/BIG.BIN"), "BIG.BIN", bytes.size());
  // This ties kPartSize to the real size: were it too small, the case "disk full at the last byte"
  // would still pass, but at some earlier byte.
  EXPECT_EQ(Part().size(), kPartSize);
}

timespec ChangeTime(const std::filesystem::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_ctim;
}

// A byte at `offset` of `file` overwritten, and its time of last change put back. Written
// until the change time has moved on from what it was before: a write within the same tick of
// the file system's clock would leave it as it was, and no program can tell that change.
void OverwriteKeepingTime(const std::filesystem::path& file, std::streamoff offset) {
  const auto modified = std::filesystem::last_write_time(file);
  const timespec before = ChangeTime(file);
  do {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(offset);
    out.write("x", 1);
    out.close();
    std::filesystem::last_write_time(file, modified);
  } while (ChangeTime(file).tv_sec == before.tv_sec && ChangeTime(file).tv_nsec == before.tv_nsec);
}

TEST_F(EncodeTest, AFileThatChangesWhileItIsReadIsNotAttached) {
  using Fault = testing::FaultFileSystem;
  using Path = std::filesystem::path;
  struct Case {
    const char* what;
    std::function<void(const Path&)> change;
    EncodeResult result;
  };
  const Path staged = drive_.Host("NEW.BIN");
  const Case cases[] = {
      {"truncated", [](const Path& file) { std::filesystem::resize_file(file, 1000); },
       EncodeResult::kChanged},
      {"appended to", [](const Path& file) { std::ofstream(file, std::ios::app) << "more"; },
       EncodeResult::kChanged},
      {"overwritten in place, same size",
       [](const Path& file) {
         std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).write("x", 1);
       },
       EncodeResult::kChanged},
      // Rewritten in place with its time of last change put back, as `touch -r`, `cp -p`
      // and `rsync -t --inplace` leave it: size and time alike, only the change time tells.
      {"overwritten in place, its time put back",
       [](const Path& file) { OverwriteKeepingTime(file, 0); }, EncodeResult::kChanged},
      {"overwritten in place where it is not read yet, its time put back",
       [](const Path& file) { OverwriteKeepingTime(file, 2 * 884736); }, EncodeResult::kChanged},
      // A new file under the name leaves the open one as it was: that one is attached.
      {"replaced under its name",
       [&](const Path& file) {
         std::ofstream(staged) << "new";
         std::filesystem::rename(staged, file);
       },
       EncodeResult::kAttached},
  };
  // Three blocks of reading; the change comes after the first.
  const std::string bytes = testing::SampleBytes(2 * 884736 + 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Path file = drive_.dir().Write("IN/LIVE.BIN", bytes);
    // An hour old, so that a change within the clock's tick still shows in the time.
    std::filesystem::last_write_time(
        file, std::filesystem::last_write_time(file) - std::chrono::hours(1));
    Fault faulty(drive_.fs());
    faulty.AfterRead("IN\\LIVE.BIN", 0, [&] { c.change(file); });
    FileServices files(faulty);
    Encode(DosDrive::Dos("IN/LIVE.BIN"), "LIVE.BIN", bytes.size(), 1, &files);
    EXPECT_EQ(result_, c.result);
    EXPECT_EQ(faulty.open_files, 0);
    EXPECT_FALSE(screen_.BoxesOpen());
    if (c.result == EncodeResult::kAttached) {
      EXPECT_EQ(Part(), ExpectedPart("LIVE.BIN", bytes));
    } else {
      EXPECT_EQ(error_code_, kFileUnreadable);
      EXPECT_FALSE(PartExists());
    }
  }
}

TEST_F(EncodeTest, EscGivesTheFileUpWhileItIsRead) {
  const std::string bytes = testing::SampleBytes(2 * 884736 + 1000);
  drive_.dir().Write("IN/FILE.BIN", bytes);
  {
    SCOPED_TRACE("a read that never ends");
    testing::FaultFileSystem stalled(drive_.fs());
    stalled.StallReads("IN\\FILE.BIN");
    FileServices files(stalled);
    terminal_.busy_keys = {kKeyEsc};
    Encode(DosDrive::Dos("IN/FILE.BIN"), "FILE.BIN", bytes.size(), 1, &files);
    EXPECT_EQ(result_, EncodeResult::kCancelled);
    EXPECT_EQ(error_code_, ErrorCode::kNone);
    EXPECT_FALSE(PartExists());
    EXPECT_EQ(stalled.open_files, 0);
    EXPECT_FALSE(screen_.BoxesOpen());
  }
  {
    SCOPED_TRACE("the host's own read on its thread");
    // The keys typed before the Esc and after it were the busy box's: only the key typed
    // after the box comes.
    terminal_.busy_keys = {0x5000, kKeyEsc, 0x1C0D};
    terminal_.keys = {0x4800};
    Encode(DosDrive::Dos("IN/FILE.BIN"), "FILE.BIN", bytes.size());
    EXPECT_EQ(result_, EncodeResult::kCancelled);
    EXPECT_FALSE(PartExists());
    EXPECT_EQ(terminal_.ReadEvent(), platform::InputEvent::Key(0x4800));
  }
  // Without a key the same file is read whole on that thread.
  Encode(DosDrive::Dos("IN/FILE.BIN"), "FILE.BIN", bytes.size());
  EXPECT_EQ(result_, EncodeResult::kAttached);
  EXPECT_EQ(Part(), ExpectedPart("FILE.BIN", bytes));
}

// Keys typed while a file is encoded are dropped when its busy box closes, whatever the
// end: an Esc too late to give the file up as well, so that no dialog after it takes one.
TEST_F(EncodeTest, KeysTypedUnderTheBusyBoxAreDropped) {
  const std::string bytes = testing::SampleBytes(884736 + 100);
  drive_.dir().Write("IN/FILE.BIN", bytes);
  using Keys = std::deque<std::uint16_t>;
  struct Case {
    const char* what;
    int read;  ///< the keys come after this read of the file, the last being 1; -1 before it
    Keys typed;
    const char* path;
    EncodeResult result;
  };
  const Case cases[] = {
      {"typed during the first block", 0, {0x5000, 0x1C0D}, "IN/FILE.BIN", EncodeResult::kAttached},
      {"Esc after the last look for it",
       1,
       {0x5000, kKeyEsc},
       "IN/FILE.BIN",
       EncodeResult::kAttached},
      {"a file that cannot be opened",
       -1,
       {0x5000, kKeyEsc},
       "IN/NONE.BIN",
       EncodeResult::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FaultFileSystem faulty(drive_.fs());
    if (c.read >= 0) {
      faulty.AfterRead("IN\\FILE.BIN", c.read, [&] { terminal_.busy_keys = c.typed; });
    } else {
      terminal_.busy_keys = c.typed;
    }
    FileServices files(faulty);
    terminal_.keys = {0x4800};
    Encode(DosDrive::Dos(c.path), "FILE.BIN", bytes.size(), 1, &files);
    EXPECT_EQ(result_, c.result);
    EXPECT_EQ(terminal_.ReadEvent(), platform::InputEvent::Key(0x4800));
    EXPECT_FALSE(terminal_.ReadEvent());
  }
}

class SpecialFileTest : public EncodeTest {
 protected:
  SpecialFileTest() : EncodeTest({{'D', "/dev", true}}) {}
};

TEST_F(SpecialFileTest, FifoAndDeviceAreRefused) {
  const std::filesystem::path fifo = drive_.Host("PIPE");
  // An assertion that ends the test: without the FIFO its path would be a missing file, which
  // gives the same error, and the case would pass for the wrong reason.
  ASSERT_EQ(std::system(("mkfifo '" + fifo.string() + "'").c_str()), 0);
  // Reading these as plain files would go wrong in different ways: opening a FIFO can wait for a
  // writer, /dev/null would pass as an empty file, and /dev/zero has no end.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\PIPE", "PIPE"}, {"D:\\NULL", "NULL"}, {"D:\\ZERO", "ZERO"}};
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    Encode(path, name, 0);
    EXPECT_EQ(error_code_, ErrorCode::kFileUnreadable);
    EXPECT_FALSE(PartExists());
  }
}

}  // namespace
}  // namespace korvaxi
