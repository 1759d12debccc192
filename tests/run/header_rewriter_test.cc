/*
 * Runs RewriteHeader on small messages in a temporary directory and compares the bytes it writes,
 * the lines it leaves unread and the state it fills in. The tests built on the fixture go through
 * Rewrite, which starts each call with a fresh RunState but keeps the settings, so a test that
 * loops over settings must set them before each call. A complete header comes out as its kept
 * lines, then any added rows, then the MIME rows, and for a message that was not multipart also
 * the opening of a first text part. NewMidLine is tested directly as well, since its results
 * depend on the IdSource handed in.
 */
#include "run/header_rewriter.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/host_file_system.h"
#include "run/message_frame.h"
#include "support/temp_dir.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::Lines;

class RewriteHeaderTest : public ::testing::Test {
 protected:
  // Rewrites the header of `message`; returns what was written, `rest_` the unread bytes.
  std::string Rewrite(std::string_view message, std::int64_t clock_ns = 1) {
    // Drive C: is mapped onto the temporary directory, so C:\MSG.TMP below is the file written
    // here and C:\HEAD.TMP can be read back through dir_.
    dir_.Write("MSG.TMP", message);
    auto fs = platform::MakeHostFileSystem({.drives = {{'C', dir_.path().string(), true}},
                                            .program_file = (dir_.path() / "K.EXE").string(),
                                            .current_directory = dir_.path().string()});
    FileServices files(*fs);
    state_ = RunState{};
    platform::IdSource ids{.time_ns = clock_ns, .process = 7};
    FileReader reader(files);
    FileWriter writer(files);
    EXPECT_EQ(reader.Open("C:\\MSG.TMP"), platform::kOk);
    EXPECT_EQ(writer.Create("C:\\HEAD.TMP"), platform::kOk);
    result_ = RewriteHeader(reader, writer, settings_, state_, ids);
    EXPECT_EQ(writer.Close(), platform::kOk);
    // Reads on from where RewriteHeader stopped. Each line is followed by "|", so "abc|" means
    // that the blank line was consumed and the body was not touched.
    rest_.clear();
    while (!reader.AtEnd()) rest_ += reader.ReadLine() + "|";
    return dir_.Read("HEAD.TMP");
  }

  testing::ScopedTempDir dir_;
  Settings settings_;
  RunState state_;
  HeaderResult result_ = HeaderResult::kRewritten;
  std::string rest_;
};

// The last, empty entry is the blank line that ends the header; whatever follows in the output
// already belongs to the body.
const std::string kMime =
    Lines({"U-MIME-Version: 1.0", "U-Content-Type: multipart/mixed; boundary=\"Next_Part_KORVAXI\"",
           "X-XP-Boundary: Next_Part_KORVAXI", ""});

// With CRLF counted, the rows take 46 + 21 + 44 + 33 + 2 = 146 bytes for us-ascii. The name
// iso-8859-1 is two characters longer, which gives 148. The tests below expect these sizes from
// TextPartHeaderSize and in LenCorrection.
std::string TextPart(bool ascii) {
  return Lines({"This is a multi-part message in MIME format.", "--Next_Part_KORVAXI",
                ascii ? "Content-Type: text/plain; charset=us-ascii"
                      : "Content-Type: text/plain; charset=iso-8859-1",
                ascii ? "Content-Transfer-Encoding: 7bit" : "Content-Transfer-Encoding: 8bit", ""});
}

TEST_F(RewriteHeaderTest, WritesTheClosingRowsByConvChar) {
  struct Case {
    const char* conv;
    const char* charset_line;  // in the message, or empty
    bool row2;
    bool ascii;
  };
  // NO writes the CHARSET row only if the message had one, ISO writes it either way, and the
  // remaining settings drop it.
  const std::vector<Case> cases = {
      {"NO", "", false, false},
      {"NO", "CHARSET: ISO1", true, false},
      {"ISO", "", true, false},
      {"ISO", "CHARSET: ISO1", true, false},
      {"YES", "CHARSET: ISO1", false, true},
      {"", "", false, false},
      {"OTHER", "CHARSET: ISO1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ConvChar " << c.conv << " " << c.charset_line);
    settings_.ConvChar = CharConversionOf(c.conv);
    std::vector<std::string> header = {"EMP: a@b"};
    if (*c.charset_line) header.push_back(c.charset_line);
    // CHARSET goes in ahead of LEN but is expected after it: the old line is taken out of its
    // place and the row is written behind the kept lines.
    header.insert(header.end(), {"LEN: 3", "", "abc"});
    std::string expected = Lines({"EMP: a@b", "LEN: 3"}) + (c.row2 ? "CHARSET: ISO1\r\n" : "") +
                           kMime + TextPart(c.ascii);
    EXPECT_EQ(Rewrite(Lines(header)), expected);
    EXPECT_EQ(rest_, "abc|");
    EXPECT_TRUE(state_.Header.Ended);
    EXPECT_EQ(state_.Header.LenCorrection, 0);
    EXPECT_EQ(TextPartHeaderSize(settings_), c.ascii ? 146u : 148u);
  }
}

TEST_F(RewriteHeaderTest, FilterDropsTheLinesItReplaces) {
  settings_.ConvChar = CharConversion::kIso;
  settings_.DelHeader = "U-X-Mailer: XP";
  struct Case {
    const char* line;
    bool kept;
  };
  // Case matters for some names and not for others: u-mime-version is dropped, u-content-type
  // stays. DelHeader must equal the whole line, so one trailing blank is enough to keep it.
  const std::vector<Case> cases = {
      {"U-MIME-Version: 1.0", false},
      {"u-mime-version: 1.0", false},
      {"U-Content-Type: text/plain", false},
      {"u-content-type: text/plain", true},
      {"X-XP-Boundary: abc", false},
      {"CHARSET: IBM437", false},
      {"U-X-Mailer: XP", false},
      {"U-X-Mailer: XP ", true},
      {"X-Charset: ISO-8859-1", false},
      {"LENGTH: 9", true},
      {"TYP: TXT", true},
      {"U-Content-Transfer-Encoding: 8bit", true},
      {"X-XP-BOX: BOX", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string head = Rewrite(Lines({"EMP: a@b", c.line, ""}));
    // Under ISO the row CHARSET: ISO1 comes right after the kept lines. Without it, a dropped
    // "U-MIME-Version: 1.0" would look kept, because the new MIME rows begin with the same text
    // directly after EMP.
    EXPECT_EQ(head.rfind(Lines({"EMP: a@b", c.line}), 0) == 0, c.kept);
  }
  // X-Charset goes only when characters are converted; under NO the same line passes through.
  settings_.ConvChar = CharConversion::kNo;
  EXPECT_NE(Rewrite(Lines({"X-Charset: ISO-8859-1", ""})).find("X-Charset: ISO-8859-1\r\n"),
            std::string::npos);
}

TEST_F(RewriteHeaderTest, AddHeaderIsAddedUnlessALineBeginsWithIt) {
  settings_.AddHeader = "U-X-Note: ok";
  EXPECT_EQ(Rewrite(Lines({"EMP: a@b", ""})),
            Lines({"EMP: a@b", "U-X-Note: ok"}) + kMime + TextPart(false));
  // The existing line merely begins with the AddHeader text, and that already counts as present,
  // so no second line is added.
  EXPECT_EQ(Rewrite(Lines({"U-X-Note: ok and more", ""})),
            "U-X-Note: ok and more\r\n" + kMime + TextPart(false));
}

TEST_F(RewriteHeaderTest, BinaryMessagesAreRefusedWhereverTheLineStands) {
  Rewrite(Lines({"EMP: a@b", "TYP: BIN", "LEN: 3", ""}));
  EXPECT_EQ(result_, HeaderResult::kBinary);
  Rewrite(Lines({"TYP: BINARY", ""}));
  EXPECT_EQ(result_, HeaderResult::kBinary);
  Rewrite(Lines({"TYP: TXT", ""}));
  EXPECT_EQ(result_, HeaderResult::kRewritten);
}

TEST_F(RewriteHeaderTest, MidLinesGetANewIdentifierWithTheOldHostPart) {
  std::string first = Rewrite(Lines({"MID: 12@a@b@box.example", ""}), 1);
  EXPECT_EQ(state_.Header.OldMidLine, "MID: 12@a@b@box.example");
  std::string second = Rewrite(Lines({"MID: 12@a@b@box.example", ""}), 2);
  std::string first_mid = first.substr(0, first.find('\n') + 1);
  EXPECT_TRUE(std::regex_match(first_mid,
                               std::regex("MID: kvxm[0-9]{1,5}\\.[1-9][0-9]{6}@box\\.example\r\n")))
      << first_mid;
  EXPECT_NE(first_mid, second.substr(0, second.find('\n') + 1));
  // Without any '@' there is no host to carry over, and korvaxi.invalid takes its place.
  std::string no_at = Rewrite(Lines({"MID: local-only", ""}));
  EXPECT_TRUE(std::regex_match(no_at.substr(0, no_at.find('\n') + 1),
                               std::regex("MID: kvxm[0-9]{1,5}\\.[0-9]{7}@korvaxi\\.invalid\r\n")))
      << no_at;
}

// The IDs come from a fingerprint of clock, process and random bytes: under one seeded clock,
// runs of other processes, other random bytes and the next ID of one run all differ, and each
// keeps the form "kvxm<0 to 65534>.<1000000 to 9999998>". (A seed of the time of day in
// hundredths gave 30 runs started together 5 IDs.)
TEST(NewMidLineTest, UniqueUnderOneClockAcrossProcessesRandomBytesAndRuns) {
  const std::int64_t clock = 1'798'279'200'123'456'789;  // one instant for every run
  const std::regex form("MID: kvxm([0-9]{1,5})\\.([0-9]{7})@box\\.example");
  std::set<std::string> ids;
  auto take = [&](platform::IdSource& source) {
    std::string line = NewMidLine("MID: 1@box.example", source);
    std::smatch parts;
    EXPECT_TRUE(std::regex_match(line, parts, form)) << line;
    // After a failed match parts is empty, and std::stoi on an empty string would throw and end
    // the test. The bounds are checked apart from the pattern, which would also let through 99999
    // or 0000000.
    if (parts.size() == 3) {
      EXPECT_LE(std::stoi(parts[1]), 65534);
      EXPECT_GE(std::stoi(parts[2]), 1000000);
      EXPECT_LE(std::stoi(parts[2]), 9999998);
    }
    ids.insert(line);
    return line;
  };
  for (std::uint32_t process = 1000; process < 1030; ++process) {
    platform::IdSource source{.time_ns = clock, .process = process};
    take(source);
  }
  for (std::uint64_t random = 1; random <= 30; ++random) {
    platform::IdSource source{.time_ns = clock, .process = 1000, .random = {random, 0}};
    take(source);
  }
  platform::IdSource one{.time_ns = clock, .process = 1000};
  one.taken = 1;  // the first ID of this source is above already
  take(one);
  take(one);
  // 30 processes, 30 random values and 2 further IDs from one source make 62; a single collision
  // would leave the set smaller.
  EXPECT_EQ(ids.size(), 62u);
  // The same source gives the same ID: nothing else goes into it.
  platform::IdSource again{.time_ns = clock, .process = 1000};
  // Copied before either is used, because taking an ID advances the source: two calls on the same
  // object give different lines.
  platform::IdSource copy = again;
  EXPECT_EQ(NewMidLine("MID: x@y", again), NewMidLine("MID: x@y", copy));
}

TEST_F(RewriteHeaderTest, BoundaryIsTheParameterValue) {
  struct Case {
    std::vector<std::string> lines;
    const char* boundary;  // empty: not multipart
  };
  // Quotes keep the blanks inside a value, while X-XP-Boundary loses its blanks ("a b  c" gives
  // "abc"). When both lines name a boundary the later one wins, but an empty parameter does not
  // erase a value found earlier.
  const std::vector<Case> cases = {
      {{"U-Content-Type: multipart/mixed; boundary=\"abc\""}, "abc"},
      {{"U-Content-Type: multipart/mixed; boundary=\"a b\"; charset=x"}, "a b"},
      {{"U-Content-Type: multipart/mixed; boundary=abc; charset=x"}, "abc"},
      {{"U-Content-Type: multipart/mixed; BOUNDARY=abc"}, "abc"},
      {{"X-XP-Boundary: a b  c"}, "abc"},
      {{"U-Content-Type: multipart/mixed; boundary=\"\""}, ""},
      {{"U-Content-Type: multipart/mixed"}, ""},
      {{"X-XP-Boundary:  "}, ""},
      {{"U-Content-Type: multipart/mixed", "X-XP-Boundary: late"}, "late"},
      {{"X-XP-Boundary: first", "U-Content-Type: multipart/mixed; boundary=second"}, "second"},
      {{"X-XP-Boundary: kept", "U-Content-Type: multipart/mixed; boundary="}, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    for (const char* conv : {"YES", "NO"}) {
      settings_.ConvChar = CharConversionOf(conv);
      std::vector<std::string> lines = c.lines;
      lines.push_back("");
      std::string head = Rewrite(Lines(lines));
      EXPECT_EQ(state_.Header.OldBoundary, c.boundary);
      bool multipart = *c.boundary != 0;
      EXPECT_EQ(state_.Header.WasMultipart, multipart);
      EXPECT_EQ(head.find("This is a multi-part") == std::string::npos, multipart);
      // A message that was multipart gets no new text part, so the correction is minus the size of
      // the rows left out: -146 under YES, -148 under NO.
      EXPECT_EQ(state_.Header.LenCorrection, multipart ? (*conv == 'Y' ? -146 : -148) : 0);
    }
  }
}

TEST_F(RewriteHeaderTest, BoxNameOnlyFromAPlainName) {
  struct Case {
    const char* line;
    const char* box;
  };
  // A box name is cut to eight characters, so LONGBOXNAME becomes LONGBOXN. Path separators, "..",
  // blanks, colons and control bytes yield an empty name, whereas a dot inside the name and bytes
  // above 0x7F are accepted.
  const std::vector<Case> cases = {
      {"X-XP-BOX: POINT", "POINT"},
      {"X-XP-BOX: LONGBOXNAME", "LONGBOXN"},
      {"X-XP-BOX: ..\\..\\X", ""},
      {"X-XP-BOX: ..", ""},
      {"X-XP-BOX: A B", ""},
      {"X-XP-BOX: ", ""},
      {"X-XP-BOX: A:B", ""},
      {"X-XP-BOX: A\x01", ""},
      {"X-XP-BOX: B\xF6X.1", "B\xF6X.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string head = Rewrite(Lines({c.line, ""}));
    EXPECT_EQ(state_.Header.BoxName, c.box);
    // The line itself is copied unchanged even when its name is refused; only BoxName stays empty.
    EXPECT_EQ(head.rfind(std::string(c.line) + "\r\n", 0), 0u);
  }
}

TEST_F(RewriteHeaderTest, HeaderWithoutItsEndIsReported) {
  // If the input ends before a blank line, the lines read so far are still written, but no MIME
  // rows follow.
  EXPECT_EQ(Rewrite(Lines({"EMP: a@b", "LEN: 3"})), Lines({"EMP: a@b", "LEN: 3"}));
  EXPECT_FALSE(state_.Header.Ended);
  // A blank line at the very start does not count as the end of a header, and the lines after it
  // are not copied.
  EXPECT_EQ(Rewrite(Lines({"", "EMP: a@b", ""})), "");
  EXPECT_FALSE(state_.Header.Ended);
  EXPECT_EQ(Rewrite(""), "");
  EXPECT_FALSE(state_.Header.Ended);
}

TEST_F(RewriteHeaderTest, LongAndManyHeaderLinesPassWhole) {
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) lines.push_back("U-X-Line-" + std::to_string(i) + ": v");
  // One line of over 3 MiB after 5000 short ones: neither the length of a line nor their number
  // may cut or split anything.
  std::string huge = "U-X-Huge: " + std::string(3 * 1024 * 1024, 'h');
  lines.push_back(huge);
  std::string head = Rewrite(Lines(lines) + "\r\nbody\r\n");
  EXPECT_EQ(head, Lines(lines) + kMime + TextPart(false));
  EXPECT_EQ(rest_, "body|");
}

}  // namespace
}  // namespace korvaxi
