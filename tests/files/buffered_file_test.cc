/*
 * Checks the buffered line writer by the bytes that end up in the file and by the write sizes the
 * fault layer records. OpenBuffered, WriteBufferedLine and CloseBuffered share the BufferedFile
 * and report through files_.IoError, so a test opens, writes, closes and then looks at the code.
 * Full blocks go out while lines are added; the close writes what is left.
 */
#include <filesystem>

#include "files_fixture.h"

namespace korvaxi {
namespace {

using testing::FilesTest;

class BufferedFileTest : public FilesTest {
 protected:
  // Opens C:\PART.TMP, writes `lines` and closes; returns the file's bytes.
  std::string WriteLines(const std::vector<std::string>& lines) {
    BufferedFile file;
    OpenBuffered(files_, file, "C:\\PART.TMP");
    EXPECT_EQ(files_.IoError, 0);
    for (const std::string& line : lines) WriteBufferedLine(files_, file, line);
    CloseBuffered(files_, file);
    return dir_.Read("PART.TMP");
  }
};

TEST_F(BufferedFileTest, WritesWholeBlocksAndAShortLastOne) {
  // 50 lines of 98 characters and CR LF: 5000 bytes.
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    // A new letter for each line makes a lost or swapped block show up in the comparison.
    lines.push_back(std::string(98, static_cast<char>('A' + i % 26)));
    expected += lines.back() + "\r\n";
  }
  EXPECT_EQ(WriteLines(lines), expected);
  // Two full blocks take 4096 of the 5000 bytes; the close writes the other 904.
  EXPECT_EQ(faults_.write_sizes, (std::vector<std::size_t>{2048, 2048, 904}));
  EXPECT_EQ(files_.IoError, 0);
}

TEST_F(BufferedFileTest, ALineThatFillsTheBufferIsWrittenAtOnce) {
  BufferedFile file;
  OpenBuffered(files_, file, "C:\\PART.TMP");
  // 2046 characters plus CR LF are exactly 2048 bytes, so the block must go out before another
  // line or the close asks for it.
  WriteBufferedLine(files_, file, std::string(2046, 'x'));
  EXPECT_EQ(faults_.write_sizes, (std::vector<std::size_t>{2048}));
  EXPECT_EQ(file.Used, 0);
  EXPECT_EQ(file.Room, kBufferSize);
  WriteBufferedLine(files_, file, "");
  EXPECT_EQ(file.Used, 2);
  // Used and Room always add up to the buffer's size; here 2 bytes wait.
  EXPECT_EQ(file.Used + file.Room, kBufferSize);
  CloseBuffered(files_, file);
  EXPECT_EQ(faults_.write_sizes, (std::vector<std::size_t>{2048, 2}));
  EXPECT_EQ(dir_.Read("PART.TMP"), std::string(2046, 'x') + "\r\n\r\n");
}

TEST_F(BufferedFileTest, NoLinesMakeAnEmptyFileWithoutAnyWrite) {
  // Old contents show that opening alone empties the file, as no write follows.
  dir_.Write("PART.TMP", "old contents");
  EXPECT_EQ(WriteLines({}), "");
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "PART.TMP"));
  EXPECT_TRUE(faults_.write_sizes.empty());
}

TEST_F(BufferedFileTest, LongTextsKeepTheirLineEnd) {
  std::string text(300, 'h');
  EXPECT_EQ(WriteLines({text, "next"}), text + "\r\nnext\r\n");
}

TEST_F(BufferedFileTest, AFullDiskIsReportedAfterTheClose) {
  // The first block of 2048 fits. The second would reach 4096, past 3000, and comes up short; the
  // remaining 904 bytes are never tried.
  faults_.FillDiskAfter(3000);
  BufferedFile file;
  OpenBuffered(files_, file, "C:\\PART.TMP");
  for (int i = 0; i < 50; ++i) WriteBufferedLine(files_, file, std::string(98, 'x'));
  EXPECT_TRUE(file.failed);
  EXPECT_EQ(files_.IoError, platform::kShortWrite);
  CloseBuffered(files_, file);
  EXPECT_EQ(files_.IoError, platform::kShortWrite);  // a good close does not hide it
  // Once a block is lost nothing more is written.
  EXPECT_EQ(faults_.write_sizes, (std::vector<std::size_t>{2048, 2048}));
  EXPECT_EQ(faults_.open_files, 0);
}

TEST_F(BufferedFileTest, AFileThatCannotBeCreated) {
  // The last argument limits the failure to writing, which creating a file counts as.
  faults_.FailPath("C:\\OUT\\", platform::kAccessDenied, true);
  BufferedFile file;
  OpenBuffered(files_, file, "C:\\OUT\\PART.TMP");
  EXPECT_EQ(files_.IoError, platform::kAccessDenied);
  EXPECT_FALSE(file.Target.IsOpen());
}

}  // namespace
}  // namespace korvaxi
