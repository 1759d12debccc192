/*
 * Checks the code page 437 tables in both directions; a character without a place there gives -1.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

namespace korvaxi {
namespace {

TEST(Cp437, GlyphsAndBack) {
  EXPECT_EQ(Cp437ToUnicode(0x81), U'ü');
  EXPECT_EQ(Cp437ToUnicode(0xB3), U'│');
  EXPECT_EQ(Cp437ToUnicode(0x1E), U'▲');
  EXPECT_EQ(Cp437ToUnicode(0xFE), U'■');
  EXPECT_EQ(UnicodeToCp437(U'ä'), 0x84);
  EXPECT_EQ(UnicodeToCp437(U'A'), 'A');
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  // Going there and back also proves that no two of these bytes share a character.
  for (int b = 1; b < 256; ++b) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(b)), b) << b;
}

TEST(Cp437, ConsoleTextBecomesUtf8) { EXPECT_EQ(Cp437TextToUtf8("\201ber\r\n"), "über\r\n"); }

}  // namespace
}  // namespace korvaxi
