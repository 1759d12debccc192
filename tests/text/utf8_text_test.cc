#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvaxi {
namespace {

TEST(Utf8TextTest, EachByteThatBeginsNoCharacterBecomesOneReplacement) {
  const std::string kFffd = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80", "\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80"},
      {"Gr\xF6\xDF"
       "e",
       "Gr" + kFffd + kFffd + "e"},                         // Latin-1
      {"\xC0\x80", kFffd + kFffd},                          // an overlong NUL
      {"\xE0\x80\xAF", kFffd + kFffd + kFffd},              // an overlong slash
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // a surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // past U+10FFFF
      {"\xE6\x97", kFffd + kFffd},                          // cut short at the end
      {"\xE6\x97x", kFffd + kFffd + "x"},                   // cut short inside
      {"\x80\xBF", kFffd + kFffd},                          // stray continuation bytes
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},             // U+10FFFF itself
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(ValidUtf8(bytes), text);
  }
  EXPECT_EQ(ValidUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Utf8TextTest, CapitalsOnlyForAToZAndTheThreeUmlauts) {
  EXPECT_EQ(UpperNameUtf8("gr\xC3\xB6\xC3\x9F"
                          "e \xC3\xA4\xC3\xBC \xC3\xA9\xC3\xA5 \xE6\x97\xA5.txt"),
            "GR\xC3\x96\xC3\x9F"
            "E \xC3\x84\xC3\x9C \xC3\xA9\xC3\xA5 \xE6\x97\xA5.TXT");  // ß, é, å stay
}

}  // namespace
}  // namespace korvaxi
