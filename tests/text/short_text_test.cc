/*
 * Checks the fixed-capacity text type and the text helpers: number parsing and formatting,
 * capitals and filling. Text too long for its capacity is cut without an error, while a number too
 * wide for its field is kept whole.
 */
#include "text/short_text.h"

#include <gtest/gtest.h>

#include "text/text_helpers.h"

namespace korvaxi {
namespace {

TEST(ShortText, AssignmentAndAppendCutToCapacity) {
  ShortText<3> ext = "JPEG";
  EXPECT_EQ(ext.view(), "JPE");
  ShortText<5> text = "ab";
  text += "cdefg";
  EXPECT_EQ(text.view(), "abcde");
  // Cut twice: 300 to 255 in the temporary, then to 80.
  ShortText<80> wide = ShortText<255>(std::string(300, 'x'));
  EXPECT_EQ(wide.size(), 80u);
}

TEST(ShortText, ComparesBytesUnsignedWithProperPrefixSmaller) {
  EXPECT_LT(ShortText<>("AB"), ShortText<>("ABC"));
  EXPECT_LT(ShortText<>(".."), ShortText<>("0"));
  EXPECT_LT(ShortText<>("-"), ShortText<>(".."));
  // 8Eh is 142 and Z is 90; compared as signed chars, 8Eh would be -114 and sort first.
  EXPECT_LT(ShortText<>("Z"), ShortText<>("\x8E"));  // Ä after Z
  EXPECT_EQ(ShortText<>("abc"), ShortText<>("abc"));
}

// Other characters between digits are skipped, but one at the end makes the result 0: "1a2" gives
// 12, "12a" gives 0. Of a longer decimal number the last nine digits count, and `$` starts a
// hexadecimal one.
TEST(TextHelpers, ParseNumberReadsForgivingly) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {{"112", 112},      {" 78", 78},
               {"78 ", 0},        {"1a2", 12},
               {"a12", 12},       {"12a", 0},
               {"1 2 3", 123},    {"9x9x9", 999},
               {"", 0},           {"x", 0},
               {"007", 7},        {"-5", -5},
               {"$7E", 126},      {"1234567890", 234567890},
               {"$FFFFFFFF", -1}, {"+", 0},
               {"$", 0},          {"   ", 0},
               {"300", 300},      {"$7e", 126},
               {"-$10", -16},     {"+7", 7},
               {"--5", -5},       {"- 5", -5},
               {"\37712", 12},    {"12345678901", 345678901}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("|") + c.text + "|");
    EXPECT_EQ(ParseNumber(c.text), c.value);
  }
}

TEST(TextHelpers, UpperTextKnowsTheGermanUmlauts) {
  EXPECT_EQ(UpperText("gr\201\341e"), "GR\232\341E");  // octal: the letter after is no digit
  EXPECT_EQ(UpperText("\x84\x94\x82"), "\x8E\x99\x82");
  EXPECT_EQ(UpperText(""), "");
  for (int b = 0; b < 256; ++b) {
    // Of the bytes above 7Fh only these three change; 82h and E1h stay.
    bool changes = (b >= 'a' && b <= 'z') || b == 0x81 || b == 0x84 || b == 0x94;
    EXPECT_EQ(UpcaseTable[b] != b, changes) << b;
  }
}

TEST(TextHelpers, NumberSpacesAndFill) {
  EXPECT_EQ(NumberText(-42, 1), "-42");
  EXPECT_EQ(NumberText(7, 3), "  7");
  EXPECT_EQ(NumberText(12345, 2), "12345");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(FillText(0xB0, 0), "");
  EXPECT_EQ(FillText(0xB2, 2), "\xB2\xB2");
}

}  // namespace
}  // namespace korvaxi
