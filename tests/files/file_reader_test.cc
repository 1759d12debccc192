#include "files/file_reader.h"

#include <algorithm>

#include "files/file_writer.h"
#include "files_fixture.h"

namespace korvaxi {
namespace {

using testing::FilesTest;

class FileReaderTest : public FilesTest {
 protected:
  std::vector<std::string> ReadLines(const std::string& bytes, std::size_t limit = kUnlimited) {
    dir_.Write("TEXT.TXT", bytes);
    FileReader reader(files_);
    EXPECT_EQ(reader.Open("C:\\TEXT.TXT"), platform::kOk);
    // A reader that failed to open is at its end at once, so this loop stops in that case too.
    std::vector<std::string> lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine(limit));
    return lines;
  }

  // The pieces of at most `limit` bytes of every line, joined, each line ended by "|".
  std::string ReadInPieces(const std::string& bytes, std::size_t limit) {
    dir_.Write("TEXT.TXT", bytes);
    FileReader reader(files_);
    EXPECT_EQ(reader.Open("C:\\TEXT.TXT"), platform::kOk);
    std::string joined;
    while (!reader.AtEnd()) {
      // Reset for every line. An empty line still gives one empty piece with ended set, so it adds
      // its "|" to the result.
      bool ended = false;
      while (!ended) {
        std::string_view piece = reader.ReadPiece(limit, ended);
        EXPECT_LE(piece.size(), limit);
        // A view owns no bytes, so the piece is copied before the reader moves on.
        joined += piece;
      }
      joined += '|';
    }
    return joined;
  }
};

TEST_F(FileReaderTest, LineRules) {
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line end closes a line and does not open another: "a\r\n" is one line, not two. In CR CR LF
  // the first CR ends "a" and the CR LF ends an empty line. The literal after 1Ah is split because
  // the c would otherwise be read as a further hex digit.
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
    // Pieces of any size give the same lines.
    std::string joined;
    for (const std::string& line : row.lines) joined += line + "|";
    // The limits run from one byte at a time to one that takes any of these lines whole.
    for (std::size_t limit : {1, 2, 3, 64}) EXPECT_EQ(ReadInPieces(row.bytes, limit), joined);
  }
}

TEST_F(FileReaderTest, ALimitKeepsTheStartAndSkipsTheRest) {
  std::string long_line(300, 'x');
  // Index 254 is the 255th byte, the last one a limit of 255 keeps; the 45 bytes after it are
  // dropped up to the line end.
  long_line[254] = 'y';
  std::vector<std::string> lines = ReadLines(long_line + "\r\nnext\r\n", 255);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(254, 'x') + "y");
  EXPECT_EQ(lines[1], "next");
  // A line of exactly 255 bytes is not cut, since the limit leaves out the CR LF.
  EXPECT_EQ(ReadLines(std::string(255, 'z') + "\r\n", 255)[0], std::string(255, 'z'));
}

TEST_F(FileReaderTest, ALongLineStreamsInPiecesThatEndOnlyAtTheLimit) {
  std::string line(200000, 'p');
  dir_.Write("BIG.TXT", line + "\r\nend\r\n");
  FileReader reader(files_);
  ASSERT_EQ(reader.Open("C:\\BIG.TXT"), platform::kOk);
  std::string joined;
  bool ended = false;
  int pieces = 0;
  while (!ended) {
    std::string_view piece = reader.ReadPiece(76, ended);
    // A piece that does not end its line must be full; the ending one may be shorter.
    if (!ended) {
      EXPECT_EQ(piece.size(), 76u);
    }
    joined += piece;
    ++pieces;
  }
  EXPECT_EQ(joined, line);
  // 2631 full pieces of 76 bytes make 199956, which leaves 44 of the 200000.
  EXPECT_EQ(pieces, 2632);  // the last piece of 44 bytes ends the line
  EXPECT_EQ(reader.ReadLine(), "end");
  EXPECT_TRUE(reader.AtEnd());
}

TEST_F(FileReaderTest, LinesAcrossTheBuffersEdge) {
  // The reader holds 1 MiB: a CR, a CR LF or a line longer than that at its edge.
  const std::size_t edge = platform::kCopyBlock;
  // With edge - 2 the CR LF just fits into the buffer, with edge - 1 it is split between CR and
  // LF, with edge it starts the next fill, and with edge + 1 the line itself crosses over.
  for (std::size_t before : {edge - 2, edge - 1, edge, edge + 1}) {
    SCOPED_TRACE(before);
    std::string first(before, 'a');
    EXPECT_EQ(ReadLines(first + "\r\nb\r\n"), (std::vector<std::string>{first, "b"}));
    // After a lone CR the reader has to look at the next byte, maybe in the next fill, and must
    // not lose it when it is no LF.
    EXPECT_EQ(ReadLines(first + "\rb\x1A"), (std::vector<std::string>{first, "b"}));
  }
  // Longer than three buffers, so no single fill holds the whole line.
  std::string longer(3 * edge + 5, 'l');
  EXPECT_EQ(ReadInPieces(longer + "\r\nz", 65536), longer + "|z|");
}

TEST_F(FileReaderTest, PlainLinesRunUpToTheFirstOtherLine) {
  struct Case {
    std::string bytes;
    std::size_t limit;
    std::string plain;  ///< what the first ReadPlainLines gives
    std::string next;   ///< the line that ReadLine reads after it
  };
  // The limit counts line ends: under 5, "ab\r\n" takes 4 bytes and the second line would make 8.
  // A lone LF does not stop a run, as it belongs to its line. Whatever the run leaves out has to
  // be there for the ReadLine that follows.
  const Case cases[] = {
      {"a\r\nb\n\r\nc\rd\r\n", 100, "a\r\nb\n\r\n", "c"},  // a lone CR ends the run
      {"a\r\nb\x1A\r\n", 100, "a\r\n", "b"},               // so does the text's end
      {"ab\r\ncd\r\n", 5, "ab\r\n", "cd"},                 // and the limit
      {"abc\r\n", 4, "", "abc"},                           // a line that does not fit
      {"a\r\nb\r", 100, "a\r\n", "b"},                     // a last line without LF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    dir_.Write("TEXT.TXT", c.bytes);
    FileReader reader(files_);
    ASSERT_EQ(reader.Open("C:\\TEXT.TXT"), platform::kOk);
    EXPECT_EQ(reader.ReadPlainLines(c.limit), c.plain);
    EXPECT_EQ(reader.ReadLine(), c.next);
  }
}

TEST_F(FileReaderTest, ReadAheadGivesTheSameLinesBlocksAndFingerprint) {
  // Lines of many lengths over a few buffers' worth, lone CRs and LFs among them, a 1Ah and
  // more after it.
  std::string text;
  for (int i = 0; text.size() < 3 * platform::kCopyBlock; ++i) {
    text += std::string(i % 300, static_cast<char>('a' + i % 26));
    text += i % 97 == 0 ? "\r" : i % 89 == 0 ? "\n" : "\r\n";
  }
  text +=
      "\x1A"
      "after\r\n";
  dir_.Write("BIG.TXT", text);
  auto read_all = [](FileServices& files, bool ahead) {
    FileReader reader(files);
    EXPECT_EQ(reader.Open("C:\\BIG.TXT"), platform::kOk);
    platform::Fingerprint fingerprint;
    reader.FingerprintInto(&fingerprint);
    if (ahead) reader.ReadAhead();
    std::string got;
    for (int n = 0; !reader.AtEnd(); ++n) {
      std::string_view lines = reader.ReadPlainLines(n % 2 ? 1000 : 256 * 1024);
      got += lines;
      got += '|';
      if (!lines.empty()) continue;
      bool ended = false;
      got += reader.ReadPiece(500, ended);
      got += ended ? '$' : '+';
    }
    // What follows the text's end, in blocks.
    std::string block(100000, '\0');
    for (ReadResult r; (r = reader.Read(block.data(), block.size())).done > 0;)
      got.append(block, 0, r.done);
    return got + " " + std::to_string(fingerprint.Value());
  };
  // Straight over the host, whose reads ahead run on a thread (the recording layer reads on
  // the caller's).
  FileServices direct(host_);
  EXPECT_EQ(read_all(direct, true), read_all(files_, false));
}

TEST_F(FileReaderTest, ShortLinesUnderALargeLimitTakeTheFileInLargeReads) {
  std::string text;
  for (int i = 0; i < 300000; ++i) text += "line " + std::to_string(i) + "\r\n";
  dir_.Write("MANY.TXT", text);
  FileReader reader(files_);
  ASSERT_EQ(reader.Open("C:\\MANY.TXT"), platform::kOk);
  int lines = 0;
  while (!reader.AtEnd()) {
    bool whole = false;
    // The limit is as large as the buffer, so a reader that wanted that many bytes at hand before
    // each line would refill all the time.
    std::string line = reader.ReadLineStart(platform::kCopyBlock, whole);
    EXPECT_TRUE(whole);
    if (line != "line " + std::to_string(lines++)) break;
  }
  EXPECT_EQ(lines, 300000);
  // Not a read (and a move of the buffer) per line: a read per buffer's worth, and the end.
  std::size_t reads =
      std::count_if(faults_.calls.begin(), faults_.calls.end(),
                    [](const std::string& call) { return call.starts_with("Read"); });
  // The text is 3788890 bytes. Divided by half a buffer of 1 MiB that gives 7, and 2 more allow 9
  // reads for 300000 lines.
  EXPECT_LE(reads, text.size() / (platform::kCopyBlock / 2) + 2);
}

TEST_F(FileReaderTest, AFailedReadEndsTheTextAndIsKept) {
  dir_.Write("T.TXT", "one\r\ntwo\r\n");
  FileReader reader(files_);
  EXPECT_EQ(reader.Open("C:\\MISSING.TXT"), platform::kFileNotFound);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");

  // Three bytes arrive before the failure, so "one" is returned as a last line without its CR LF,
  // and the error shows at the next check for the end.
  faults_.FailReadsAfter(3, platform::kGeneralFailure);
  ASSERT_EQ(reader.Open("C:\\T.TXT"), platform::kOk);
  EXPECT_EQ(reader.ReadLine(), "one");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadError(), platform::kGeneralFailure);
  reader.Close();
  EXPECT_EQ(faults_.open_files, 0);
  ASSERT_EQ(reader.Open("C:\\T.TXT"), platform::kOk);  // a new open starts clean
  EXPECT_EQ(reader.ReadError(), platform::kOk);
}

// A directory that cannot be written to is still read, the program's own files as well.
TEST_F(FileReaderTest, AnUnwritableDirectoryIsStillRead) {
  dir_.Write("RO/IN.TXT", "line\r\n");
  faults_.FailPath("C:\\RO\\", platform::kAccessDenied, true);
  FileReader reader(files_);
  EXPECT_EQ(reader.Open("C:\\RO\\IN.TXT"), platform::kOk);
  // Opened again without a Close in between; the reader starts over at the first byte.
  EXPECT_EQ(reader.OpenOwn("C:\\RO\\IN.TXT"), platform::kOk);
  EXPECT_EQ(reader.ReadLine(), "line");
  FileWriter writer(files_);
  EXPECT_EQ(writer.Append("C:\\RO\\IN.TXT"), platform::kAccessDenied);
}

TEST_F(FileReaderTest, BlockReadsTakeWhatLineReadingHeldFirst) {
  dir_.Write("T.TXT", "head\r\nrest of the file");
  FileReader reader(files_);
  ASSERT_EQ(reader.Open("C:\\T.TXT"), platform::kOk);
  EXPECT_EQ(reader.ReadLine(), "head");
  char buffer[64];
  // Line reading has already taken more from the file than "head". Those bytes come first, and 16
  // bytes for a request of 64 count as a short read.
  ReadResult read = reader.Read(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, read.done), "rest of the file");
  EXPECT_EQ(read.code, platform::kShortRead);
}

// Lines, a skipped rest, block reads and the bytes after a 1Ah all go into the fingerprint,
// each once: it is the fingerprint of the whole file, as a single pass over it sees it.
TEST_F(FileReaderTest, AFingerprintSeesEveryByteOfTheFileOnce) {
  std::string bytes = "head\r\n" + std::string(3 * platform::kCopyBlock / 2, 'x') + "\r\nend\x1A";
  bytes += "after the end mark\r\n";
  dir_.Write("T.TXT", bytes);
  FileReader reader(files_);
  ASSERT_EQ(reader.Open("C:\\T.TXT"), platform::kOk);
  platform::Fingerprint fingerprint;
  reader.FingerprintInto(&fingerprint);
  EXPECT_EQ(reader.ReadLine(), "head");
  EXPECT_EQ(reader.ReadLine(10), "xxxxxxxxxx");
  EXPECT_EQ(reader.ReadLine(), "end");
  EXPECT_TRUE(reader.AtEnd());
  auto block = std::make_unique<char[]>(platform::kCopyBlock);
  while (reader.Read(block.get(), platform::kCopyBlock).done > 0) {
  }
  EXPECT_EQ(fingerprint.Size(), bytes.size());
  EXPECT_EQ(fingerprint.Value(), platform::FingerprintOf(bytes));
  // A new open starts without one.
  ASSERT_EQ(reader.Open("C:\\T.TXT"), platform::kOk);
  reader.ReadLine();
  EXPECT_EQ(fingerprint.Size(), bytes.size());
}

}  // namespace
}  // namespace korvaxi
