/*
 * Checks UTF-8 repair, decoding, character classes and capitals. Repair and decoding agree on what
 * is malformed: where decoding reports length 0 for bytes that are there, repair puts one
 * replacement character for each bad byte, not one for the whole sequence.
 */
#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace korvaxi {
namespace {

TEST(Utf8TextTest, EachByteThatBeginsNoCharacterBecomesOneReplacement) {
  const std::string kFffd = "\xEF\xBF\xBD";
  // A hex escape takes in every hex digit that follows, so the "e" after DFh needs a literal of
  // its own.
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
  // The length is given because a plain C string would end at the NUL; the NUL itself is valid and
  // stays.
  EXPECT_EQ(ValidUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Utf8TextTest, DecodeGivesLengthAndCodePoint) {
  const std::tuple<std::string, std::size_t, char32_t> cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xBCx", 2, U'\u00FC'},
      {"\xE2\x80\xAE", 3, U'\u202E'},
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xC0\x80", 0, 0},
      {"\xE6\x97", 0, 0},
      {"", 0, 0},
  };
  for (const auto& [bytes, length, code] : cases) {
    SCOPED_TRACE(bytes);
    Utf8Char ch = DecodeUtf8(bytes);
    EXPECT_EQ(ch.length, length);
    // Length 0 means that no character was decoded, and `code` is then left unchecked.
    if (length > 0) {
      EXPECT_EQ(ch.code, code);
    }
  }
  // E6h is 1110 0110 in binary, the lead of three bytes; 80h is a continuation byte and leads
  // nothing.
  EXPECT_EQ(Utf8LengthOfLead(0xE6), 3u);
  EXPECT_EQ(Utf8LengthOfLead(0x80), 0u);
  for (char32_t code : {0x00, 0x1F, 0x7F, 0x85, 0x9F}) EXPECT_TRUE(IsControlCharacter(code));
  for (char32_t code : {0x20, 0x7E, 0xA0}) EXPECT_FALSE(IsControlCharacter(code));
  for (char32_t code : {0x061C, 0x200E, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069})
    EXPECT_TRUE(IsBidiControl(code));
  // These lie just outside the ranges: 202Fh follows 202Eh, and 2065h and 206Ah enclose 2066h to
  // 2069h.
  for (char32_t code : {0x200D, 0x2029, 0x202F, 0x2065, 0x206A}) EXPECT_FALSE(IsBidiControl(code));
}

TEST(Utf8TextTest, CapitalsOnlyForAToZAndTheThreeUmlauts) {
  // An umlaut's second byte drops by 20h, as from B6h to 96h, so the length in bytes stays the
  // same.
  EXPECT_EQ(UpperNameUtf8("gr\xC3\xB6\xC3\x9F"
                          "e \xC3\xA4\xC3\xBC \xC3\xA9\xC3\xA5 \xE6\x97\xA5.txt"),
            "GR\xC3\x96\xC3\x9F"
            "E \xC3\x84\xC3\x9C \xC3\xA9\xC3\xA5 \xE6\x97\xA5.TXT");  // ß, é, å stay
}

}  // namespace
}  // namespace korvaxi
