#include "text/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvaxi {
namespace {

// The same scans a byte at a time.
std::size_t PlainLinesOneByOne(std::string_view text) {
  std::size_t taken = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1A') break;
    if (text[i] != '\r') continue;
    if (i + 1 >= text.size() || text[i + 1] != '\n') break;
    taken = i + 2;
  }
  return taken;
}

std::vector<std::size_t> StartsOneByOne(std::string_view text, std::string_view wanted) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((i == 0 || text[i - 1] == '\n') && wanted.find(text[i]) != std::string_view::npos)
      starts.push_back(i);
  }
  return starts;
}

// Texts of line ends, end marks, dashes and letters, of every length across a few blocks, so
// that each kind of byte falls on each block's first and last bytes and on the tail.
std::vector<std::string> MixedTexts() {
  std::mt19937 random(7);
  const std::string alphabet = "\r\n\r\n\x1A-x\xC4";
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 200; ++length) {
    for (int rare = 0; rare < 4; ++rare) {
      std::string text(length, 'x');
      // Mostly whole lines, so that the scan runs on past the first block.
      for (std::size_t i = 0; i + 1 < length; i += 2 + random() % 70) text.replace(i, 2, "\r\n");
      for (int n = 0; n < rare; ++n)
        if (length > 0) text[random() % length] = alphabet[random() % alphabet.size()];
      texts.push_back(text);
    }
  }
  return texts;
}

TEST(LineScan, PlainLinesEndAtTheLastCrLfBeforeALoneCrOrAnEndMark) {
  EXPECT_EQ(PlainLinesLength(""), 0u);
  EXPECT_EQ(PlainLinesLength("ab\r\ncd"), 4u);
  EXPECT_EQ(PlainLinesLength(std::string(63, 'a') + "\r\n" + "b\r"), 65u);  // CR LF over a block
  EXPECT_EQ(PlainLinesLength(std::string(64, 'a') + "\r\n\x1A\r\n"), 66u);
  for (const std::string& text : MixedTexts()) {
    EXPECT_EQ(PlainLinesLength(text), PlainLinesOneByOne(text)) << testing::PrintToString(text);
    EXPECT_EQ(narrow::PlainLinesLength(text), PlainLinesOneByOne(text));
  }
}

TEST(LineScan, StretchStartsAreTheWantedBytesAtTheStartAndAfterEachLf) {
  std::vector<std::size_t> starts;
  FindStretchStarts("-a\n-b\r\n-\n", "-", starts);
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 3, 7}));
  for (const std::string& text : MixedTexts()) {
    for (std::string_view wanted : {"-", "-\xC4", "\x1A-x"}) {
      FindStretchStarts(text, wanted, starts);
      EXPECT_EQ(starts, StartsOneByOne(text, wanted)) << testing::PrintToString(text);
      narrow::FindStretchStarts(text, wanted, starts);
      EXPECT_EQ(starts, StartsOneByOne(text, wanted));
    }
  }
}

}  // namespace
}  // namespace korvaxi
