/*
 * Checks reading and writing text by lines on top of the file services. The reader hands out lines
 * or pieces until AtEnd, and the writer gathers output that Close settles. Neither throws on a
 * failure: the code is left in files_.IoError, the reader then behaves as if the text had ended,
 * and the writer answers false from Close. The fixture's faults_ object provokes the failures and
 * counts the files still open.
 */
#include "files_fixture.h"

namespace korvaxi {
namespace {

using testing::FilesTest;

class TextChannelsTest : public FilesTest {
 protected:
  // AtEnd is asked before each line, so an empty file gives an empty list and not one empty line.
  std::vector<std::string> ReadLines(const std::string& bytes, std::size_t limit = kUnlimited) {
    dir_.Write("TEXT.TXT", bytes);
    TextReader reader(files_);
    EXPECT_TRUE(reader.Open("C:\\TEXT.TXT"));
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine(limit));
    return lines;
  }
};

TEST_F(TextChannelsTest, LineRules) {
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A CR ends a line and takes one directly following LF with it; any other LF is data. In
  // "a\nb\r\n\nc" the pair after b ends the first line, so the next LF opens the second. In
  // "a\r\r\nb" the first CR ends "a" and the second, with its LF, ends an empty line.
  const Row rows[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"CR alone", "a\rb", {"a", "b"}},
      {"LF belongs to the line", "a\nb\r\n\nc", {"a\nb", "\nc"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"1Ah ends the text",
       "a\r\nb\x1A"
       "c\r\nd",
       {"a", "b"}},
      {"1Ah at a line start", "a\r\n\x1A\r\n", {"a"}},
      {"empty file", "", {}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"NUL bytes stay", std::string("a\0b", 3), {std::string("a\0b", 3)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReadLines(row.bytes), row.lines);
  }
}

TEST_F(TextChannelsTest, ALimitKeepsTheStartAndSkipsTheRest) {
  std::string long_line(300, 'x');
  // Index 254 is the 255th byte, the last one the limit lets through, so a cut one byte too early
  // would lose the y.
  long_line[254] = 'y';
  std::vector<std::string> lines = ReadLines(long_line + "\r\nnext\r\n", 255);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(254, 'x') + "y");
  EXPECT_EQ(lines[1], "next");
  // A line of exactly the limit is returned whole.
  EXPECT_EQ(ReadLines(std::string(255, 'z') + "\r\n", 255)[0], std::string(255, 'z'));
}

TEST_F(TextChannelsTest, ALongLineStreamsInPieces) {
  std::string line(200000, 'p');
  dir_.Write("BIG.TXT", line + "\r\nend\r\n");
  TextReader reader(files_);
  ASSERT_TRUE(reader.Open("C:\\BIG.TXT"));
  std::string joined;
  bool ended = false;
  int pieces = 0;
  while (!ended) {
    // The flag is set by the piece that reaches the line end. Here 2631 full pieces cover 199956
    // bytes and 44 remain, so the loop ends with the reader placed at the start of "end".
    std::string piece = reader.ReadPiece(76, ended);
    EXPECT_LE(piece.size(), 76u);
    joined += piece;
    ++pieces;
  }
  EXPECT_EQ(joined, line);
  EXPECT_EQ(pieces, 2632);  // the last piece of 44 bytes ends the line
  EXPECT_EQ(reader.ReadLine(), "end");
  EXPECT_TRUE(reader.AtEnd());
}

TEST_F(TextChannelsTest, CrLfAcrossTheReadBuffersEdge) {
  // With the CR as byte 65536, the LF arrives in the next read. The reader has to remember the CR
  // across the refill, or the second line would come out as "\nb".
  std::string first(65535, 'a');  // the CR is the last byte of the first read
  EXPECT_EQ(ReadLines(first + "\r\nb\r\n"), (std::vector<std::string>{first, "b"}));
}

TEST_F(TextChannelsTest, RewindAndErrors) {
  dir_.Write("T.TXT", "one\r\ntwo\r\n");
  TextReader reader(files_);
  ASSERT_TRUE(reader.Open("C:\\T.TXT"));
  EXPECT_EQ(reader.ReadLine(), "one");
  reader.Rewind();
  EXPECT_EQ(reader.ReadLine(), "one");
  EXPECT_EQ(reader.ReadLine(), "two");
  EXPECT_TRUE(reader.AtEnd());

  EXPECT_FALSE(reader.Open("C:\\MISSING.TXT"));
  EXPECT_EQ(files_.IoError, platform::kFileNotFound);
  // A reader that failed to open counts as being at its end, so a loop over its lines stops at
  // once.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");

  faults_.FailReadsAfter(3, platform::kGeneralFailure);
  ASSERT_TRUE(reader.Open("C:\\T.TXT"));
  // The text read before the failure is still delivered. After it AtEnd is true just as at a
  // normal end, and only IoError tells the two apart.
  EXPECT_EQ(reader.ReadLine(), "one");
  EXPECT_EQ(files_.IoError, platform::kGeneralFailure);
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();
  // The reader was opened three times here and closed once, so a new Open must give up the file
  // held before.
  EXPECT_EQ(faults_.open_files, 0);
}

TEST_F(TextChannelsTest, WriterEndsLinesWithCrLf) {
  TextWriter writer(files_);
  ASSERT_TRUE(writer.Create("C:\\OUT.TXT"));
  writer.WriteLine("first");
  writer.WriteLine("");
  // Write passes its bytes on as they are: the lone LF gets no CR.
  writer.Write("raw\n");
  EXPECT_TRUE(writer.Sync());
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(dir_.Read("OUT.TXT"), "first\r\n\r\nraw\n");
  ASSERT_TRUE(writer.Append("C:\\OUT.TXT"));
  writer.WriteLine("more");
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(dir_.Read("OUT.TXT"), "first\r\n\r\nraw\nmore\r\n");
  ASSERT_TRUE(writer.Append("C:\\NEW.TXT"));  // created when missing
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(dir_.Read("NEW.TXT"), "");
}

TEST_F(TextChannelsTest, WriterFailures) {
  faults_.FillDiskAfter(100000);
  TextWriter writer(files_);
  ASSERT_TRUE(writer.Create("C:\\OUT.TXT"));
  // Each line is 98 characters plus CR LF, so 2000 lines make 200000 bytes, twice what the disk
  // takes. The calls in the loop are not checked; the writer keeps the failure for Close and
  // Failed.
  for (int i = 0; i < 2000; ++i) writer.WriteLine(std::string(98, 'w'));
  EXPECT_FALSE(writer.Close());
  EXPECT_TRUE(writer.Failed());
  EXPECT_EQ(files_.IoError, platform::kShortWrite);

  faults_.FailPath("C:\\RO\\", platform::kAccessDenied, true);
  EXPECT_FALSE(writer.Create("C:\\RO\\OUT.TXT"));
  EXPECT_EQ(files_.IoError, platform::kAccessDenied);
  // Writing to a writer whose Create was refused is allowed and has no effect beyond the false
  // result of Close.
  writer.WriteLine("lost");
  EXPECT_FALSE(writer.Close());

  faults_.FailSyncs(platform::kNotReady);
  ASSERT_TRUE(writer.Create("C:\\OUT2.TXT"));
  writer.WriteLine("x");
  // A failed Sync is remembered too, so Close answers false after it.
  EXPECT_FALSE(writer.Sync());
  EXPECT_EQ(files_.IoError, platform::kNotReady);
  EXPECT_FALSE(writer.Close());

  faults_.FailCloses(platform::kGeneralFailure);
  ASSERT_TRUE(writer.Create("C:\\OUT3.TXT"));
  // A close that reports an error still has to let the file go, as the count on the next line
  // shows.
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(faults_.open_files, 0);
}

}  // namespace
}  // namespace korvaxi
