/*
 * Checks, from pairs of input and expected output, which bytes are replaced by a visible \xNN and
 * which pass through.
 */
#include "text/terminal_safe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvaxi {
namespace {

TEST(TerminalSafeTest, ControlsAndInvalidUtf8AreEscapedAndAllElseStays) {
  // The text with a zero byte needs its length, 8, or it would end after "a". Overlong forms,
  // surrogates and values above U+10FFFF count as invalid, and each of their bytes is escaped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\TEMP /home/ann/Größe.txt", "C:\\TEMP /home/ann/Größe.txt"},
      {"invoice\x1b]2;OWNED\a\x1b[1A.pdf", "invoice\\x1b]2;OWNED\\x07\\x1b[1A.pdf"},
      {std::string("a\0b\tc\r\n\x7f", 8), "a\\x00b\\x09c\\x0d\\x0a\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},  // CSI as a C1 control in UTF-8
      {"Gr\xf6\xdf"
       "e",
       "Gr\\xf6\\xdfe"},  // Latin-1 bytes
      {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "\\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
      {"\xe2\x82", "\\xe2\\x82"},  // cut short at the end
      {"\xe2\x94\x82 \xf0\x9f\x98\x80", "\xe2\x94\x82 \xf0\x9f\x98\x80"},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(TerminalSafe(text), shown);
  }
}

}  // namespace
}  // namespace korvaxi
