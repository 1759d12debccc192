/*
 * Checks the body conversion at two levels: the byte tables against listings written out here,
 * then ConvertBody on files in a temporary directory. Expected output is either a literal or comes
 * from LineByLine, a plain second conversion that works on one line at a time with the same
 * tables. A wrong table entry therefore shows in the listings and the pinned bytes, while the
 * comparison with LineByLine shows faults in splitting, joining and buffering lines.
 */
#include "run/body_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/host_file_system.h"
#include "run/body_tables.h"
#include "support/temp_dir.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::Lines;

// The conversions of one line, written straight from the tables: what ConvertBody must give
// for each line read on its own.
void MapCp437ToIso(std::string& text) {
  // The cast to an unsigned byte comes before the lookup: where char is signed, 84h would
  // otherwise be a negative index. As 132 it finds E4h.
  for (char& ch : text) ch = static_cast<char>(Cp437ToIsoTable[static_cast<std::uint8_t>(ch)]);
}

void MapIsoToCp437(std::string& text) {
  for (char& ch : text) {
    auto byte = static_cast<std::uint8_t>(ch);
    // IsoToCp437Table starts at 80h, so FCh is entry 7Ch and gives 81h. Lower bytes, control
    // characters included, stay as they are.
    if (byte >= 0x80) ch = static_cast<char>(IsoToCp437Table[byte - 0x80]);
  }
}

// Each byte as its word, else as its one or two letters (control characters and 80h..FFh),
// else as itself.
void AppendAscii(std::string& out, std::string_view text) {
  for (char ch : text) {
    auto byte = static_cast<std::uint8_t>(ch);
    // The words go before the letter tables: 9Ch has '.' in AsciiFirstTable but must come out as
    // GBP.
    auto named = std::find_if(kNamedReplacements.begin(), kNamedReplacements.end(),
                              [byte](const NamedReplacement& entry) { return entry.Byte == byte; });
    if (named != kNamedReplacements.end()) {
      out += named->Word;
    } else if (byte < 0x20 || byte >= 0x80) {
      out += static_cast<char>(AsciiFirstTable[byte]);
      // A space in AsciiSecondTable means there is no second letter: 84h gives "ae", 80h just "C".
      // The table holds 20h..7Fh as themselves, so a plain 'A' must not get into this branch, or
      // it would be written twice.
      if (AsciiSecondTable[byte] != ' ') out += static_cast<char>(AsciiSecondTable[byte]);
    } else {
      out += ch;
    }
  }
}

// One listed row: `first` is the byte value its first entry stands for, not an index into the
// table, and `entries` holds 16 hexadecimal numbers parted by spaces.
struct PrintedRow {
  int first;
  const char* entries;
};

// Each table row by row, 16 entries from the named byte on; 20h..7Fh map to themselves.
const PrintedRow kCp437ToIsoTableRows[] = {
    {0x00, "20 2E 2E 2E 2E 2E 2E B7 2E 09 0A 2E 0C 0D 2E 2A"},
    {0x10, "3E 3C 2E 21 B6 A7 5F 2E 2E 2E 3E 3C 2D 2E 2E 2E"},
    {0x80, "C7 FC E9 E2 E4 E0 E5 E7 EA EB E8 EF EE EC C4 C5"},
    {0x90, "C9 E6 C6 F4 F6 F2 FB F9 FF D6 DC A2 A3 A5 2E 2E"},
    {0xA0, "E1 ED F3 FA F1 D1 AA BA BF 2D AC BD BC A1 AB BB"},
    {0xB0, "23 23 23 7C 2B 2B 2B 2B 2B 2B 7C 2B 2B 2B 2B 2B"},
    {0xC0, "2B 2B 2B 2B 2D 2B 2B 2B 2B 2B 2B 2B 2B 2D 2B 2B"},
    {0xD0, "2B 2B 2B 2B 2B 2B 2B 2B 2B 2B 2B 23 23 23 23 23"},
    {0xE0, "61 DF 47 70 53 73 B5 74 50 54 4F 64 2E 66 65 2E"},
    {0xF0, "3D B1 3E 3C 7C 7C F7 3D B0 B7 B7 2E 6E B2 B7 20"},
};
// Rows are named by the ISO byte, so the row 0x80 describes entries 0 to 15 of the table;
// ExpectTable takes off the offset.
const PrintedRow kIsoToCp437TableRows[] = {
    {0x80, "80 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1"},
    {0x90, "B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1 B1"},
    {0xA0, "20 AD 9B 9C B1 9D 7C 15 22 43 A6 AE AA 2D 52 C4"},
    {0xB0, "F8 F1 FD 33 27 E6 15 FA 2C 31 A7 AF AC AB B1 A8"},
    {0xC0, "41 41 41 41 8E 8F 92 80 45 90 45 45 49 49 49 49"},
    {0xD0, "54 A5 4F 4F 4F 4F 99 78 4F 55 55 55 9A 59 54 E1"},
    {0xE0, "85 A0 83 61 84 86 91 87 8A 82 88 89 8D A1 8C 8B"},
    {0xF0, "74 A4 95 A2 93 6F 94 F6 6F 97 A3 96 81 79 74 98"},
};
const PrintedRow kAsciiFirstTableRows[] = {
    {0x00, "20 2E 2E 2E 2E 2E 2E 2E 2E 09 0A 2E 0C 0D 2E 2A"},
    {0x10, "3E 3C 2E 2E 21 2E 5F 2E 2E 2E 2E 2E 2E 2E 2E 2E"},
    {0x80, "43 75 65 61 61 61 61 63 65 65 65 69 69 69 41 41"},
    {0x90, "45 61 41 6F 6F 6F 75 75 79 4F 55 63 2E 2E 2E 2E"},
    {0xA0, "61 69 6F 75 6E 4E 61 6F 3F 2D 2D 2E 2E 21 3C 3E"},
    {0xB0, "23 23 23 7C 2B 2B 2B 2B 2B 2B 7C 2B 2B 2B 2B 2B"},
    {0xC0, "2B 2B 2B 2B 2D 2B 2B 2B 2B 2B 2B 2B 2B 2D 2B 2B"},
    {0xD0, "2B 2B 2B 2B 2B 2B 2B 2B 2B 2B 2B 23 23 23 23 23"},
    {0xE0, "61 73 47 70 53 73 6D 74 50 54 4F 64 2E 70 45 2F"},
    {0xF0, "3D 2E 3E 3C 7C 7C 2F 3D 2E 2E 2E 2E 5E 5E 2A 20"},
};

// Builds the expected table from the identity range and the listed rows, then compares entry by
// entry. `offset` is the byte that entry 0 stands for. The rows must lie within the table, as
// their indices are not checked.
template <std::size_t N, std::size_t Rows>
void ExpectTable(const std::array<std::uint8_t, N>& table, const PrintedRow (&rows)[Rows],
                 int offset) {
  // -1 marks an entry that nothing has described yet; no byte value can equal it, so a row left
  // out of a listing fails the test instead of passing unnoticed.
  std::vector<int> expected(N, -1);
  for (int b = 0x20; b < 0x80; ++b) {
    // In a table of 256 entries this sets entry 41h to 41h; with an offset of 80h none of these
    // bytes has an entry and the loop sets nothing.
    if (b >= offset && b - offset < static_cast<int>(N)) expected[b - offset] = b;
  }
  for (const PrintedRow& row : rows) {
    std::istringstream in(row.entries);
    for (int i = 0; i < 16; ++i) {
      std::string hex;
      in >> hex;
      // With offset 80h, the second number of the row 0xE0 goes to entry E0h + 1 - 80h = 61h.
      expected[row.first + i - offset] = static_cast<int>(std::strtol(hex.c_str(), nullptr, 16));
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(::testing::Message() << "byte " << std::hex << i + offset);
    // A failed ASSERT_NE returns from this helper alone; the calling test still goes on to its
    // next table.
    ASSERT_NE(expected[i], -1);
    EXPECT_EQ(table[i], expected[i]);
  }
}

TEST(BodyTables, HoldEveryRow) {
  {
    // The block ends the trace, so a failure in the next table is not reported under this table's
    // name too.
    SCOPED_TRACE("Cp437ToIsoTable");
    ExpectTable(Cp437ToIsoTable, kCp437ToIsoTableRows, 0);
  }
  {
    SCOPED_TRACE("IsoToCp437Table");
    ExpectTable(IsoToCp437Table, kIsoToCp437TableRows, 0x80);
  }
  {
    SCOPED_TRACE("AsciiFirstTable");
    ExpectTable(AsciiFirstTable, kAsciiFirstTableRows, 0);
  }
}

TEST(BodyTables, AsciiSecondTableHoldsTheTwentyOneSecondCharacters) {
  const std::map<int, char> seconds = {
      {0x81, 'e'}, {0x9A, 'e'},  {0xE9, 'h'}, {0x84, 'e'}, {0xAE, '<'}, {0xED, 'h'}, {0x8E, 'e'},
      {0xAF, '>'}, {0xEF, '\\'}, {0x91, 'e'}, {0xE1, 's'}, {0xF2, '='}, {0x92, 'e'}, {0xE3, 'i'},
      {0xF3, '='}, {0x94, 'e'},  {0xE6, 'y'}, {0xFC, 'n'}, {0x99, 'e'}, {0xE8, 'h'}, {0xFD, '2'}};
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(::testing::Message() << "byte " << std::hex << b);
    // Bytes without a listed second character: 20h..7Fh hold themselves, the others a space, which
    // AppendAscii reads as "no second letter".
    int expected = (b >= 0x20 && b < 0x80) ? b : ' ';
    if (auto it = seconds.find(b); it != seconds.end()) expected = it->second;
    EXPECT_EQ(AsciiSecondTable[b], expected);
  }
}

TEST(BodyTables, NamedReplacementsAreTheEightWords) {
  std::string all;
  for (const NamedReplacement& entry : kNamedReplacements) {
    all += std::to_string(entry.Byte) + "=" + std::string(entry.Word) + " ";
  }
  // The bytes are in decimal here: 21 is 15h and 156 is 9Ch. One joined string pins the order and
  // number of the entries along with their words.
  EXPECT_EQ(all, "21=Para. 156=GBP 157=JPY 158=ESP 159=NLG 171=1/2 172=1/4 241=+/- ");
}

TEST(BodyTables, MapOperationsTranslateInPlace) {
  // These bytes have exact partners in both tables, so the way back restores them. That does not
  // hold in general: 01h becomes '.' and would stay '.'.
  std::string text = "a\x84\xE1\x15";
  MapCp437ToIso(text);
  EXPECT_EQ(text, "a\xE4\xDF\xA7");
  MapIsoToCp437(text);
  EXPECT_EQ(text, "a\x84\xE1\x15");
}

// ConvertBody over real files: the body is written as a message file and read back.
class ConvertBodyTest : public ::testing::Test {
 protected:
  // Writes the body to IN.TXT, converts it to OUT.TXT and returns the bytes written. A boundary
  // that is not empty also marks the message as multipart, so the two header fields cannot
  // disagree.
  std::string Convert(std::string_view body, std::string_view conv_char, bool declared_iso1,
                      std::string_view old_boundary = "") {
    dir_.Write("IN.TXT", body);
    // Drive C: is the temporary directory, which makes C:\IN.TXT the file just written and
    // C:\OUT.TXT the one read back below.
    auto fs = platform::MakeHostFileSystem({.drives = {{'C', dir_.path().string(), true}},
                                            .program_file = (dir_.path() / "K.EXE").string(),
                                            .current_directory = dir_.path().string()});
    FileServices files(*fs);
    Settings settings;
    settings.ConvChar = CharConversionOf(conv_char);
    // A fresh state for each call, so that cases run in a loop do not pass anything on to the
    // next.
    state_ = RunState{};
    state_.Header.DeclaredIso1 = declared_iso1;
    state_.Header.OldBoundary = old_boundary;
    state_.Header.WasMultipart = !old_boundary.empty();
    {
      FileReader reader(files);
      FileWriter writer(files);
      EXPECT_EQ(reader.Open("C:\\IN.TXT"), platform::kOk);
      EXPECT_EQ(writer.Create("C:\\OUT.TXT"), platform::kOk);
      ConvertBody(reader, writer, settings, state_);
      // Closed here rather than left to the destructor, so that the result can be checked; reader
      // and writer are both gone before OUT.TXT is read.
      EXPECT_EQ(writer.Close(), platform::kOk);
    }
    return dir_.Read("OUT.TXT");
  }

  testing::ScopedTempDir dir_;
  RunState state_;
};

TEST_F(ConvertBodyTest, TreatsLinesByConvCharAndDeclaredCharset) {
  struct Case {
    const char* conv;
    bool iso1;
    std::string in, out;
  };
  // Literals are split before a letter such as 'e' because a hexadecimal escape takes in every hex
  // digit that follows. Strings with a zero byte state their length, or they would end there. With
  // YES and declared ISO text the bytes pass through CP437: A7h becomes 15h and then "Para.", 81h
  // becomes B1h and then '#'.
  const std::vector<Case> cases = {
      {"YES", false,
       "Gr\x81\xE1"
       "e\r\n",
       "Gruesse\r\n"},
      {"YES", false, "\x8E\xAE\xC4\x9C\r\n", "Ae<<-GBP\r\n"},
      {"YES", true,
       "Gr\xFC\xDF"
       "e\r\n",
       "Gruesse\r\n"},
      {"YES", true, "\xA7\xB6\x81\x9F\r\n", "Para.Para.##\r\n"},
      {"YES", false, std::string("\0\t\f\n\x0F\x14\x7F", 7) + "\r\n", " \t\f\n*!\x7F\r\n"},
      {"ISO", false, "\x84\xE1\x15\xC4\x9E\r\n", "\xE4\xDF\xA7-.\r\n"},
      {"ISO", false, std::string("\0\x0F\x14", 3) + "\r\n", " *\xB6\r\n"},
      {"ISO", true, "\x84\xE1\x15\r\n", "\x84\xE1\x15\r\n"},
      {"NO", false, "\x84\xE1\x15\x01\r\n", "\x84\xE1\x15\x01\r\n"},
      {"", false, "\x84\r\n", "\x84\r\n"},
      {"MAYBE", true, "\x84\r\n", "\x84\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.conv << " iso1=" << c.iso1 << " in=" << c.in);
    EXPECT_EQ(Convert(c.in, c.conv, c.iso1), c.out);
  }
}

// Every byte but the line end (0Dh) and the text end (1Ah), one line, in each treatment: the
// bytes written are pinned as hexadecimal text.
TEST_F(ConvertBodyTest, EveryByteValueInEveryTreatment) {
  std::string line;
  for (int b = 0; b < 256; ++b) {
    // 0Ah stays in the line, since a line feed without a CR before it does not end a line.
    if (b != 0x0D && b != 0x1A) line += static_cast<char>(b);
  }
  line += "\r\n";
  auto hex = [](std::string_view bytes) {
    std::string text;
    // Unsigned, so that the shift gives 0 to 15; a negative char would index in front of the
    // digits.
    for (unsigned char ch : bytes) {
      text += "0123456789ABCDEF"[ch >> 4];
      text += "0123456789ABCDEF"[ch & 0xF];
    }
    return text;
  };
  struct Case {
    const char* conv;
    bool iso1;
    std::string out;
  };
  // Where nothing is to be converted, the input itself is the expected output. In the YES rows a
  // byte may grow: 15h appears as 506172612E, "Para.".
  const Case cases[] = {
      {"NO", false, hex(line)},
      {"ISO", true, hex(line)},
      {"ISO", false,
       "202E2E2E2E2E2EB72E090A2E0C2E2A3E3C2E21B6A75F2E2E2E3C2D2E2E2E2021"
       "22232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F4041"
       "42434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E5F6061"
       "62636465666768696A6B6C6D6E6F707172737475767778797A7B7C7D7E7FC7FC"
       "E9E2E4E0E5E7EAEBE8EFEEECC4C5C9E6C6F4F6F2FBF9FFD6DCA2A3A52E2EE1ED"
       "F3FAF1D1AABABF2DACBDBCA1ABBB2323237C2B2B2B2B2B2B7C2B2B2B2B2B2B2B"
       "2B2B2D2B2B2B2B2B2B2B2B2D2B2B2B2B2B2B2B2B2B2B2B2B2B232323232361DF"
       "47705373B57450544F642E66652E3DB13E3C7C7CF73DB0B7B72E6EB2B7200D0A"},
      {"YES", false,
       "202E2E2E2E2E2E2E2E090A2E0C2E2A3E3C2E2E21506172612E5F2E2E2E2E2E2E"
       "2E2E202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D"
       "3E3F404142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D"
       "5E5F606162636465666768696A6B6C6D6E6F707172737475767778797A7B7C7D"
       "7E7F4375656561616561616365656569696941654145616541656F6F656F7575"
       "794F655565634742504A50594553504E4C4761696F756E4E616F3F2D2D312F32"
       "312F34213C3C3E3E2323237C2B2B2B2B2B2B7C2B2B2B2B2B2B2B2B2B2D2B2B2B"
       "2B2B2B2B2B2D2B2B2B2B2B2B2B2B2B2B2B2B2B23232323236173734770695373"
       "6D7974506854684F642E7068452F5C3D2B2F2D3E3D3C3D7C7C2F3D2E2E2E2E5E"
       "6E5E322A200D0A"},
      {"YES", true,
       "202E2E2E2E2E2E2E2E090A2E0C2E2A3E3C2E2E21506172612E5F2E2E2E2E2E2E"
       "2E2E202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D"
       "3E3F404142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D"
       "5E5F606162636465666768696A6B6C6D6E6F707172737475767778797A7B7C7D"
       "7E7F432323232323232323232323232323232323232323232323232323232323"
       "2323202163474250234A50597C506172612E2243613C3C2D2D522D2E2B2F2D5E"
       "3233276D79506172612E2E2C316F3E3E312F34312F32233F4141414141654141"
       "65434545454549494949544E4F4F4F4F4F65784F555555556559547373616161"
       "616165616165636565656569696969746E6F6F6F6F6F652F6F75757575657974"
       "790D0A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.conv << " iso1=" << c.iso1);
    EXPECT_EQ(hex(Convert(line, c.conv, c.iso1)), c.out);
  }
}

// What the conversion gives when every line is read and converted on its own: a line ends at
// CR (an LF right after it is skipped), 1Ah ends the text, each line is written with CR LF.
std::string LineByLine(std::string_view body, const char* conv, bool iso1) {
  std::string out;
  // Without a 1Ah, find gives npos and substr keeps the whole body.
  body = body.substr(0, body.find('\x1A'));
  while (!body.empty()) {
    std::size_t cr = body.find('\r');
    std::string line(body.substr(0, cr));
    // A last line without a CR takes the rest of the body and still gets CR LF. After a final CR
    // LF the body is empty, so no extra blank line is written.
    body.remove_prefix(cr == std::string_view::npos ? body.size() : cr + 1);
    // Skips one LF right after the CR. "x\r\r\n" is thus the line "x" and an empty line, while a
    // lone LF stays inside its line.
    if (cr != std::string_view::npos && body.starts_with('\n')) body.remove_prefix(1);
    if (std::string_view(conv) == "ISO" && !iso1) MapCp437ToIso(line);
    if (std::string_view(conv) == "YES") {
      // Must come before AppendAscii, whose tables are indexed by CP437 bytes.
      if (iso1) MapIsoToCp437(line);
      std::string ascii;
      AppendAscii(ascii, line);
      line = ascii;
    }
    out += line + "\r\n";
  }
  return out;
}

// Lines of every byte, ended in each way, some longer than the reader's buffer, and text
// after a 1Ah: lines that are taken together convert as lines taken one by one.
TEST_F(ConvertBodyTest, LinesTakenTogetherConvertAsOneByOne) {
  // With a fixed seed the generator gives the same body on every run, so a failure can be
  // repeated.
  std::mt19937 random(7);
  std::string body;
  while (body.size() < 5 * 1024 * 1024) {
    // About one line in fifty may be up to 1.5 million bytes long; the others stay below 120.
    std::size_t length = random() % 50 == 0 ? random() % 1500000 : random() % 120;
    for (std::size_t i = 0; i < length; ++i) {
      char ch = static_cast<char>(random() % 256);
      // A random CR would end the line early, and a random 1Ah would end the text and leave the
      // rest of the body untested.
      body += ch == '\r' || ch == '\x1A' ? 'x' : ch;
    }
    // CR LF stands three times, so about half of the lines end that way. "\n" does not end a line
    // but joins it to the next, and "\r\r\n" adds an empty one.
    const char* ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\r\n"};
    body += ends[random() % 6];
  }
  body += "last line\032after the end\r\n";  // \032 is the end-of-file byte 1Ah
  for (auto [conv, iso1] :
       {std::pair{"NO", false}, {"ISO", false}, {"YES", false}, {"YES", true}}) {
    SCOPED_TRACE(::testing::Message() << conv << " iso1=" << iso1);
    // Compared inside EXPECT_TRUE, so a failure reports just that the texts differ; EXPECT_EQ
    // would put both, over 5 MB each, into its message.
    EXPECT_TRUE(Convert(body, conv, iso1) == LineByLine(body, conv, iso1));
  }
}

TEST_F(ConvertBodyTest, GrowingLinesAreNeverCut) {
  // Every 84h becomes "ae", so 255 bytes grow to 510 before the line end.
  EXPECT_EQ(Convert(std::string(255, '\x84') + "\r\n", "YES", false), [] {
    std::string out;
    for (int i = 0; i < 255; ++i) out += "ae";
    return out + "\r\n";
  }());
}

TEST_F(ConvertBodyTest, HugeLinesStreamWhole) {
  std::string line(3 * 1024 * 1024 + 7, 'x');
  // The one byte that grows is the last of the line, so a loss or a cut at the end of a long line
  // shows.
  line[line.size() - 1] = '\x84';
  std::string out = Convert(line + "\r\nend\r\n", "YES", false);
  // One byte more for "ae", 2 for CR LF and 5 for the line "end": 3145735 + 8 = 3145743. The size
  // is asserted first because substr throws when its start lies beyond the end.
  ASSERT_EQ(out.size(), line.size() + 1 + 2 + 5);
  EXPECT_EQ(out.substr(line.size() - 1, 9), "ae\r\nend\r\n");
}

TEST_F(ConvertBodyTest, MultipartRenamesBoundariesAndDropsClosingLines) {
  // With a boundary set the text keeps its bytes even under YES: 84h, 81h and E1h come out
  // unchanged. "--abcd" starts with "--abc" and so is replaced whole as a boundary line, while the
  // shorter "--ab" and the signature line "-- " stay. "--abc-- trailing" already counts as the
  // closing line, whatever follows the dashes.
  std::string body = Lines({"preamble \x84", "--abc", "Content-Type: text/plain", "",
                            "Gr\x81\xE1"
                            "e",
                            "-- ", "--ab", "--abcd", "--abc-- trailing", "epilogue", "--abc--"});
  // The closing line goes, and with it the epilogue after it, which readers ignore.
  EXPECT_EQ(Convert(body, "YES", false, "abc"),
            Lines({"preamble \x84", "--Next_Part_KORVAXI", "Content-Type: text/plain", "",
                   "Gr\x81\xE1"
                   "e",
                   "-- ", "--ab", "--Next_Part_KORVAXI"}));
}

}  // namespace
}  // namespace korvaxi
