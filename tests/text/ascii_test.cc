/*
 * Checks the ASCII case mapping and the set of bytes a short name may hold: counts over all 256
 * byte values fix the size of each set, and single characters fix its members.
 */
#include "text/ascii.h"

#include <gtest/gtest.h>

namespace korvaxi {
namespace {

TEST(Ascii, OnlyTheAsciiLettersChangeCase) {
  int upper_changed = 0, lower_changed = 0;
  for (int byte = 0; byte < 256; ++byte) {
    char ch = static_cast<char>(byte);
    // The comparison adds 0 or 1, so a byte from 0x80 up that changed case would push the total
    // past 26.
    upper_changed += UpperAscii(ch) != ch;
    lower_changed += LowerAscii(ch) != ch;
  }
  EXPECT_EQ(upper_changed, 26);
  EXPECT_EQ(lower_changed, 26);
  EXPECT_EQ(UpperAscii('a'), 'A');
  EXPECT_EQ(UpperAscii('z'), 'Z');
  EXPECT_EQ(LowerAscii('A'), 'a');
  EXPECT_EQ(LowerAscii('Z'), 'z');
  // The umlauts of code page 437 keep their case.
  EXPECT_EQ(LowerAsciiText("BERICHT \x9A"
                           "BER.TXT"),
            "bericht \x9A"
            "ber.txt");
  EXPECT_EQ(UpperAscii('\x81'), '\x81');
}

TEST(Ascii, ShortNameCharacters) {
  int count = 0;
  for (int ch = 0; ch < 256; ++ch) count += IsShortNameChar(static_cast<std::uint8_t>(ch));
  // 10 digits, 26 capitals, the 16 marks listed below and the 128 bytes from 0x80 up make 180.
  EXPECT_EQ(count, 180);
  for (char ch : std::string_view("09AZ!#$%&'()-^_{}~@`")) EXPECT_TRUE(IsShortNameChar(ch));
  for (char ch : std::string_view(" az.+,;=[]\\|/*?\"<>:")) EXPECT_FALSE(IsShortNameChar(ch));
  EXPECT_TRUE(IsShortNameChar(0x80));
  EXPECT_TRUE(IsShortNameChar(0xFF));
}

}  // namespace
}  // namespace korvaxi
