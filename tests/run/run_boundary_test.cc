// Whole runs whose body holds what would end a part early: lines that begin with the usual
// boundary, and the epilogue of a message that was multipart already. An independent MIME
// parser reads back what was delivered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mime_reader.h"
#include "run/line_stream.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::Lines;
using testing::Split;
using testing::XpDir;

// `text` without its last line end, which belongs to the boundary line after it.
std::string AsPart(std::string text) {
  if (text.ends_with("\r\n")) text.resize(text.size() - 2);
  return text;
}

// The delivered message, LEN checked, read back by Python.
testing::MimeReading Delivered(const XpDir& xp) {
  std::string bytes = xp.Read("AUTOEXEC/BOXA.IPS");
  testing::Delivered out = Split(bytes);
  EXPECT_TRUE(out.complete);
  EXPECT_EQ(out.Value("LEN"), std::to_string(out.body.size()));
  testing::MimeReading reading = testing::ReadMime(bytes);
  EXPECT_TRUE(reading.ran);
  EXPECT_EQ(reading.defects, 0);
  if (!reading.boundary.empty()) {
    EXPECT_EQ(out.Value("X-XP-Boundary"), reading.boundary);
    EXPECT_NE(out.body.find("\r\n--" + reading.boundary + "--\r\n"), std::string::npos);
  }
  return reading;
}

TEST(RunBoundary, ABodyLineThatBeginsWithTheBoundaryGetsAVariant) {
  if (!testing::HavePython()) GTEST_SKIP() << "no python3";
  struct Case {
    const char* what;
    const char* conv;
    std::string text;  // the body as typed
    std::string boundary;
  };
  const Case cases[] = {
      {"plain text", "NO", "Hallo\r\nWelt\r\n", "Next_Part_KORVAXI"},
      {"a typed boundary line", "NO", "vorher\r\n--Next_Part_KORVAXI\r\nnachher\r\n",
       "Next_Part_KORVAXI_1"},
      {"a quoted closing line", "ISO", "> x\r\n--Next_Part_KORVAXI--\r\n> y\r\n",
       "Next_Part_KORVAXI_1"},
      {"the first variants taken", "NO",
       "--Next_Part_KORVAXI_1\r\n--Next_Part_KORVAXI_2x\r\n--Next_Part_KORVAXI_13\r\n",
       "Next_Part_KORVAXI_3"},
      {"a line that becomes one under YES", "YES", "\xC4\xC4Next_Part_KORVAXI\r\n",
       "Next_Part_KORVAXI_1"},
      {"a line that does not begin with it", "NO", " --Next_Part_KORVAXI\r\n", "Next_Part_KORVAXI"},
      {"after a bare LF, which readers take for a line end", "NO",
       "Unix text\n--Next_Part_KORVAXI--\nmore\r\n", "Next_Part_KORVAXI_1"},
      {"after a bare LF under ISO", "ISO", "a\n\xC4-Next_Part_KORVAXI\r\n", "Next_Part_KORVAXI_1"},
      {"a variant taken after a bare LF", "NO",
       "x\n--Next_Part_KORVAXI_1\r\n--Next_Part_KORVAXI\r\n", "Next_Part_KORVAXI_2"},
      {"after a bare LF where a long line's piece ends", "NO",
       std::string(kPieceSize - 6, 'x') + "\n--Next_Part_KORVAXI\ny\r\n", "Next_Part_KORVAXI_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XpDir xp(testing::Ini(c.conv));
    xp.Write("FILES/A.BIN", std::string("\x00\x01--Next_Part_KORVAXI\r\n\xFF", 24));
    xp.SetMessage(testing::Message(c.text));
    xp.Run({kDown, kEnter, kEsc});
    testing::MimeReading reading = Delivered(xp);
    EXPECT_EQ(reading.boundary, c.boundary);
    EXPECT_EQ(reading.parts.size(), 2u);
    if (reading.parts.size() != 2u) continue;  // the other cases still run
    if (std::string(c.conv) == "NO") {
      EXPECT_EQ(reading.parts[0].bytes, AsPart(c.text));
    }
    EXPECT_EQ(reading.parts[1].bytes, xp.Read("FILES/A.BIN"));
  }
}

// A message made by this program, forwarded: its quoted parts hold our boundary lines.
TEST(RunBoundary, AnEarlierPartThatHoldsTheBoundaryGetsAVariantAndTheEpilogueStaysOut) {
  if (!testing::HavePython()) GTEST_SKIP() << "no python3";
  const std::string old_attachment = "old attachment bytes \x01\x02\x03";
  struct Case {
    const char* what;
    std::string quoted;  // the text of the forwarded message's first part
    std::string boundary;
  };
  const Case cases[] = {
      {"without", "text\r\n", "Next_Part_KORVAXI"},
      {"with a quoted boundary", "> --Next_Part_KORVAXI\r\n--Next_Part_KORVAXI--\r\n",
       "Next_Part_KORVAXI_1"},
      {"with one after a bare LF", "> quoted\n--Next_Part_KORVAXI--\r\n", "Next_Part_KORVAXI_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message_body =
        Lines({"preamble", "--old", "Content-Type: text/plain", ""}) + c.quoted +
        Lines({"--old", "Content-Type: application/octet-stream",
               "Content-Transfer-Encoding: base64", "", "b2xkIGF0dGFjaG1lbnQgYnl0ZXMgAQID", "",
               "--old--", "epilogue that readers ignore", "--old--", "more"});
    XpDir xp;
    xp.Write("FILES/A.TXT", "new");
    xp.SetMessage(Lines({"EMP: a@b", "MID: 7@b", "LEN: 1", "X-XP-BOX: BOXA",
                         "U-Content-Type: multipart/mixed; boundary=\"old\""}) +
                  "\r\n" + message_body);
    xp.Run({kDown, kEnter, kEsc});
    testing::MimeReading reading = Delivered(xp);
    EXPECT_EQ(reading.boundary, c.boundary);
    EXPECT_EQ(reading.parts.size(), 3u);
    if (reading.parts.size() != 3u) continue;  // the other cases still run
    EXPECT_EQ(reading.parts[0].bytes, AsPart(c.quoted));
    EXPECT_EQ(reading.parts[1].bytes, old_attachment);  // not a byte of the epilogue
    EXPECT_EQ(reading.parts[2].bytes, "new");
    EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS").find("epilogue"), std::string::npos);
  }
}

}  // namespace
}  // namespace korvaxi
