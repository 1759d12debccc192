/*
 * Checks how a FileWriter ends lines, when its buffered bytes reach the host, how it keeps a
 * failure and how it copies from a FileReader. Two views are compared: dir_ gives the bytes that
 * landed in the real directory, while faults_, the layer between files_ and the host, lists the
 * sizes of the writes passing through it and injects failures. Small writes wait in the writer
 * until its buffer fills or it is closed, so contents are read back after Close, whose code also
 * reports the failures of earlier calls.
 */
#include "files/file_writer.h"

#include <filesystem>
#include <functional>

#include "files_fixture.h"

namespace korvaxi {
namespace {

using testing::FilesTest;

// The amount the writer gathers before it hands small writes on; the expected write sizes below
// are worked out from it.
constexpr std::size_t kBlock = platform::kCopyBlock;

class FileWriterTest : public FilesTest {
 protected:
  // Creates C:\OUT.TXT, writes `lines` and closes; returns the file's bytes.
  std::string WriteLines(const std::vector<std::string>& lines) {
    FileWriter writer(files_);
    EXPECT_EQ(writer.Create("C:\\OUT.TXT"), platform::kOk);
    for (const std::string& line : lines) writer.WriteLine(line);
    EXPECT_EQ(writer.Close(), platform::kOk);
    return dir_.Read("OUT.TXT");
  }
};

TEST_F(FileWriterTest, LinesEndWithCrLfAndBytesStayAsTheyAre) {
  FileWriter writer(files_);
  ASSERT_EQ(writer.Create("C:\\OUT.TXT"), platform::kOk);
  writer.WriteLine("first");
  writer.WriteLine("");
  writer.Write("raw\n");
  writer.WriteLine(std::string(300, 'h'));  // texts of any length keep their line end
  EXPECT_EQ(writer.Sync(), platform::kOk);
  EXPECT_EQ(writer.Close(), platform::kOk);
  const std::string written = "first\r\n\r\nraw\n" + std::string(300, 'h') + "\r\n";
  EXPECT_EQ(dir_.Read("OUT.TXT"), written);
  // The same writer is opened again after Close. Append keeps the bytes already there, where
  // Create would empty the file.
  ASSERT_EQ(writer.Append("C:\\OUT.TXT"), platform::kOk);
  writer.WriteLine("more");
  EXPECT_EQ(writer.Close(), platform::kOk);
  EXPECT_EQ(dir_.Read("OUT.TXT"), written + "more\r\n");
  ASSERT_EQ(writer.Append("C:\\NEW.TXT"), platform::kOk);  // created when missing
  EXPECT_EQ(writer.Close(), platform::kOk);
  EXPECT_EQ(dir_.Read("NEW.TXT"), "");
}

TEST_F(FileWriterTest, NoLinesEmptyAnExistingFileWithoutAnyWrite) {
  dir_.Write("OUT.TXT", "old contents");
  EXPECT_EQ(WriteLines({}), "");
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "OUT.TXT"));
  // Closing with nothing waiting makes no write call, so the emptying comes from Create alone. The
  // old contents went in through dir_, past faults_, and are not listed.
  EXPECT_TRUE(faults_.write_sizes.empty());
}

TEST_F(FileWriterTest, SmallWritesReachTheHostInWholeBlocks) {
  // Lines of 98 characters and CR LF, 100 bytes each: two blocks and a half.
  std::vector<std::string> lines(kBlock / 40, std::string(98, 'w'));
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(WriteLines(lines), expected);
  // A line may be split between two writes, since only whole blocks go out before Close sends the
  // rest. With a block of 1,048,576 bytes there are 26,214 lines or 2,621,400 bytes, which leaves
  // 524,248 for the third write.
  EXPECT_EQ(faults_.write_sizes,
            (std::vector<std::size_t>{kBlock, kBlock, expected.size() - 2 * kBlock}));
}

TEST_F(FileWriterTest, SmallWritesGoOutAsTheBufferFillsLargeOnesAtOnce) {
  FileWriter writer(files_);
  ASSERT_EQ(writer.Create("C:\\OUT.TXT"), platform::kOk);
  // Lines of half a direct write with their CR LF, until they fill the buffer.
  const std::string line(kDirectWrite / 2 - 2, 'x');
  for (std::size_t put = 0; put < kBlock; put += kDirectWrite / 2) writer.WriteLine(line);
  // Looked at before Close: the write comes as soon as the buffer is full, not with the next line.
  // A single entry of exactly kBlock needs kBlock to be a multiple of kDirectWrite / 2, or the
  // loop would put in more than one block.
  EXPECT_EQ(faults_.write_sizes, (std::vector<std::size_t>{kBlock}));
  writer.WriteLine("");
  // A write of a direct write's size goes straight through, after what waits.
  writer.Write(std::string(kDirectWrite, 'y'));
  EXPECT_EQ(faults_.write_sizes, (std::vector<std::size_t>{kBlock, 2, kDirectWrite}));
  EXPECT_EQ(writer.Close(), platform::kOk);
  std::string lines;
  for (std::size_t put = 0; put < kBlock; put += kDirectWrite / 2) lines += line + "\r\n";
  EXPECT_EQ(dir_.Read("OUT.TXT"), lines + "\r\n" + std::string(kDirectWrite, 'y'));
}

TEST_F(FileWriterTest, TheFirstFailureSticksAndNothingMoreIsWritten) {
  faults_.FillDiskAfter(kBlock + 100);
  FileWriter writer(files_);
  ASSERT_EQ(writer.Create("C:\\OUT.TXT"), platform::kOk);
  DosCode last = platform::kOk;
  for (int i = 0; i < 30000; ++i) last = writer.WriteLine(std::string(98, 'w'));
  EXPECT_EQ(last, platform::kShortWrite);
  EXPECT_EQ(writer.Close(), platform::kShortWrite);  // a good close does not hide it
  // The 30,000 lines make 3,000,000 bytes, nearly three blocks. The second write is listed at the
  // size asked for, though only 100 bytes of it fit, and the lines after it cause no third.
  EXPECT_EQ(faults_.write_sizes, (std::vector<std::size_t>{kBlock, kBlock}));
  EXPECT_EQ(faults_.open_files, 0);
}

TEST_F(FileWriterTest, FailuresOfOpeningSyncingAndClosing) {
  faults_.FailPath("C:\\RO\\", platform::kAccessDenied, true);
  FileWriter writer(files_);
  EXPECT_EQ(writer.Create("C:\\RO\\OUT.TXT"), platform::kAccessDenied);
  // The code of a failed Create stays in the writer, so a caller can go on writing and look at the
  // result of Close alone.
  EXPECT_EQ(writer.WriteLine("lost"), platform::kAccessDenied);
  EXPECT_EQ(writer.Close(), platform::kAccessDenied);
  EXPECT_TRUE(faults_.write_sizes.empty());

  faults_.FailSyncs(platform::kNotReady);
  // A new Create drops the failure kept from the previous file.
  ASSERT_EQ(writer.Create("C:\\OUT2.TXT"), platform::kOk);
  writer.WriteLine("x");
  EXPECT_EQ(writer.Sync(), platform::kNotReady);
  EXPECT_EQ(writer.Close(), platform::kNotReady);

  faults_.FailCloses(platform::kGeneralFailure);
  ASSERT_EQ(writer.Create("C:\\OUT3.TXT"), platform::kOk);
  EXPECT_EQ(writer.Close(), platform::kGeneralFailure);
  EXPECT_EQ(faults_.open_files, 0);
}

class CopyTest : public FilesTest {
 protected:
  // Appends the file `name` after "head\r\n" in C:\OUT.TXT through `files`; the copy's code.
  DosCode CopyAfterHead(FileServices& files, const std::string& name, std::uint64_t& copied) {
    FileWriter writer(files);
    EXPECT_EQ(writer.Create("C:\\OUT.TXT"), platform::kOk);
    writer.WriteLine("head");
    FileReader source(files);
    EXPECT_EQ(source.Open("C:\\" + name), platform::kOk);
    DosCode code = writer.CopyFrom(source, copied);
    // Written after a failed copy too: Close returns the copy's code only if CopyFrom left its
    // failure in the writer.
    writer.Write("tail");
    EXPECT_EQ(writer.Close(), code);
    return code;
  }
};

TEST_F(CopyTest, WholeFilesOfAnySizeArriveAfterWhatWaits) {
  FileServices direct(host_);  // the kernel's copy, without the fault layer's blocks
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, 2 * kBlock + 7}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1. Blocks that were swapped or copied twice would therefore show.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    dir_.Write("IN.BIN", bytes);
    for (FileServices* files : {&files_, &direct}) {
      std::uint64_t copied = 0;
      EXPECT_EQ(CopyAfterHead(*files, "IN.BIN", copied), platform::kOk);
      EXPECT_EQ(copied, size);
      EXPECT_EQ(dir_.Read("OUT.TXT"), "head\r\n" + bytes + "tail");
    }
  }
}

TEST_F(CopyTest, CopiesAppendToAFileOpenedAtItsEndAndTakeWhatTheReaderHeld) {
  const std::string rest = "kept\x1A after the text end";
  const std::string whole = "skipped\r\n" + rest;
  dir_.Write("OUT.TXT", "old\r\n");
  dir_.Write("IN.TXT", whole);
  FileServices direct(host_);
  FileWriter writer(direct);
  ASSERT_EQ(writer.Append("C:\\OUT.TXT"), platform::kOk);
  std::uint64_t copied = 0;
  FileReader fresh(direct);
  ASSERT_EQ(fresh.Open("C:\\IN.TXT"), platform::kOk);
  EXPECT_EQ(writer.CopyFrom(fresh, copied), platform::kOk);
  FileReader started(direct);
  ASSERT_EQ(started.Open("C:\\IN.TXT"), platform::kOk);
  EXPECT_EQ(started.ReadLine(), "skipped");
  EXPECT_EQ(writer.CopyFrom(started, copied), platform::kOk);
  EXPECT_EQ(writer.Close(), platform::kOk);
  // CopyFrom adds to the count instead of setting it: 33 bytes of the whole file, then the 24 left
  // after the first line, make 57. The 1Ah stops neither copy.
  EXPECT_EQ(copied, whole.size() + rest.size());
  EXPECT_EQ(dir_.Read("OUT.TXT"), "old\r\n" + whole + rest);
  EXPECT_TRUE(started.AtEnd());
}

TEST_F(CopyTest, AFailedReadOrAFullDiskFailsTheTarget) {
  dir_.Write("IN.BIN", std::string(3 * kBlock, 'c'));
  struct Case {
    const char* what;
    std::function<void(testing::FaultFileSystem&)> inject;
    DosCode code;
    std::uint64_t copied;
  };
  // The count covers source bytes that reached the target, not the head. With room for kBlock + 10
  // bytes in OUT.TXT, the 6 bytes of "head\r\n" leave kBlock + 4 for the copy.
  const Case cases[] = {
      {"read fails", [](auto& f) { f.FailReadsAfter(kBlock + 5, 162, "IN.BIN"); }, 162, kBlock + 5},
      {"disk full", [](auto& f) { f.FillDiskAfter(kBlock + 10, "OUT.TXT"); }, 101, kBlock + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own layer over the host, so one case's injected failure and open file
    // count do not carry into the next.
    testing::FaultFileSystem faults(host_);
    c.inject(faults);
    FileServices files(faults);
    std::uint64_t copied = 0;
    EXPECT_EQ(CopyAfterHead(files, "IN.BIN", copied), c.code);
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(faults.open_files, 0);
  }
}

}  // namespace
}  // namespace korvaxi
