/*
 * Pins down which Dialog= lines of XPOINT.COL ReadColours accepts, and that a refused line leaves
 * the compared colours at their defaults. Each case builds a new drive and a new DialogColours, so
 * nothing carries over from the case before.
 */
#include "config/colours.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "support/dos_drive.h"

namespace korvaxi {
namespace {

using Colours = std::array<std::uint8_t, 4>;

// Puts the fields in the order of the first four numbers on a Dialog= line, so that an expected
// array reads like the line itself.
Colours AllOf(const DialogColours& c) {
  return {c.TextColour, c.FrameColour, c.BarColour, c.HighlightColour};
}

const Colours kDefaults = AllOf(DialogColours{});

TEST(ReadColoursTest, DialogLine) {
  struct Case {
    const char* what;
    std::string file;
    Colours expected;
  };
  // A number counts by its low byte: 300 - 256 = 44, which is 2Ch. By the same rule 256 becomes 0
  // and is refused like 000.
  const Colours kMine = {0x1F, 0x4E, 0x2C, 0xF0};  // the other five fields only need to be usable
  const std::string kMineLine = "Dialog=031 078 300 240 001 002 003 004 255";
  // The 300 x's have no line end after them, so Dialog= starts at character 301 of the same line.
  // The binary case gives its length, 4, because the text starts with a NUL; its closing CR lets
  // Dialog= begin a new line.
  const Case cases[] = {
      {"the defaults written out", "Dialog=112 112 126 030 047 026 048 007 143\r\n", kDefaults},
      {"other values, 300 reads as 2Ch", kMineLine + "\r\n", kMine},
      {"among other lines", "[Farben]\r\nMenue=001\r\n" + kMineLine + "\r\nEnde\r\n", kMine},
      {"no line end", kMineLine, kMine},
      {"leading blank in a field", "Dialog= 31 078 300 240 001 002 003 004 255\r\n", kMine},
      {"any separator", "Dialog=031,078;300x240-001 002 003 004 255\r\n", kMine},
      {"small letters", "dialog=031 078 300 240 001 002 003 004 255\r\n", kDefaults},
      {"trailing blank in a field", "Dialog=031 78  300 240 001 002 003 004 255\r\n", kDefaults},
      {"a field of 000", "Dialog=031 078 300 240 001 002 003 004 000\r\n", kDefaults},
      {"a field of 256", "Dialog=031 078 300 240 001 002 003 004 256\r\n", kDefaults},
      {"fewer than nine", "Dialog=031 078 300 240 001 002 003 004\r\n", kDefaults},
      {"only the first line counts",
       "Dialog=031 078 300 240 001 002 003 004 000\r\n" + kMineLine + "\r\n", kDefaults},
      {"first of two good lines", kMineLine + "\r\nDialog=112 112 126 030 047 026 048 007 143\r\n",
       kMine},
      {"line after 1Ah", "Menue=1\r\n\x1A" + kMineLine + "\r\n", kDefaults},
      {"line past 255 characters", std::string(300, 'x') + kMineLine + "\r\n", kDefaults},
      {"binary bytes", std::string("\0\xFF\x80\r", 4) + kMineLine + "\r\n", kMine},
      {"empty file", "", kDefaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DosDrive drive;
    drive.dir().Write("XPOINT.COL", c.file);
    FileServices files(drive.fs());
    DialogColours colours;
    ReadColours(files, colours);
    EXPECT_EQ(AllOf(colours), c.expected);
  }
}

TEST(ReadColoursTest, NoColourFileKeepsTheDefaults) {
  testing::DosDrive drive;
  FileServices files(drive.fs());
  DialogColours colours;
  ReadColours(files, colours);
  EXPECT_EQ(AllOf(colours), kDefaults);
}

}  // namespace
}  // namespace korvaxi
