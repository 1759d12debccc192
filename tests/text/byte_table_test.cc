/*
 * Checks byte mapping and byte expansion against results worked out one byte at a time in the test
 * itself. Both tests run every entry of `kForms` over many lengths, so that short inputs, long
 * ones and leftover tails are all covered. The random seeds are fixed, so a failure comes back on
 * the next run.
 */
#include "text/byte_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

namespace korvaxi {
namespace {

// Each test runs the form the processor chooses and the one-at-a-time form, which processors
// without AVX-512 use.
struct Forms {
  const char* name;
  void (*map)(const char*, std::size_t, char*, const ByteTable&);
  std::size_t (*expand)(const char*, std::size_t, char*, const TextTable&);
};
constexpr Forms kForms[] = {{"chosen", MapBytes, ExpandBytes},
                            {"one by one", one_by_one::MapBytes, one_by_one::ExpandBytes}};

TEST(ByteTable, EveryByteAtEveryPlaceAndLengthBecomesItsEntry) {
  ByteTable table;
  // A shuffled run of 0 to 255 gives each byte an entry of its own, so a lookup at a wrong index
  // cannot pass by chance.
  std::iota(table.begin(), table.end(), 0);
  std::shuffle(table.begin(), table.end(), std::mt19937(3));
  std::string all(256 * 3, '\0');
  // 37 is odd and so shares no factor with 256: each stretch of 256 bytes holds every value once.
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i * 37 % 256);
  for (const Forms& form : kForms)
    for (std::size_t length = 0; length <= 200; ++length) {
      // The farthest slice ends at 300 + 200 = 500, within the 768 bytes, so `substr` never cuts
      // one short.
      for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{300}}) {
        const std::string in = all.substr(from, length);
        std::string expected(length + 2, '#');
        for (std::size_t i = 0; i < length; ++i)
          expected[i] = static_cast<char>(table[static_cast<std::uint8_t>(in[i])]);
        std::string out(length + 2, '#');  // nothing past the bytes mapped is touched
        form.map(in.data(), length, out.data(), table);
        ASSERT_EQ(out, expected) << form.name << ": " << length << " from " << from;
        // Source and target may be the same buffer.
        std::string in_place = in;
        form.map(in_place.data(), length, in_place.data(), table);
        ASSERT_EQ(in_place, expected.substr(0, length));
      }
    }
}

TEST(ByteTable, EveryByteBecomesItsTextInPlainRunsAndDenseOnesAlike) {
  // Texts of one to seven letters for the bytes outside 20h..7Fh, which stand for themselves.
  std::mt19937 random(5);
  TextTable table;
  for (int b = 0; b < 256; ++b) {
    ByteText& text = table[b];
    text.length = b >= 0x20 && b < 0x80 ? 1 : static_cast<std::uint8_t>(1 + random() % 7);
    for (std::size_t i = 0; i < text.length; ++i)
      text.text[i] =
          b >= 0x20 && b < 0x80 ? static_cast<char>(b) : static_cast<char>('a' + random() % 26);
  }
  for (const Forms& form : kForms)
    for (std::size_t length = 0; length <= 300; length += 1 + length / 8) {
      for (int plain_share : {0, 90, 100}) {
        std::string in(length, ' ');
        for (char& ch : in) {
          // A share of 100 draws only from 20h..7Fh, a share of 0 from all 256 values.
          ch = static_cast<int>(random() % 100) < plain_share
                   ? static_cast<char>(0x20 + random() % 0x60)
                   : static_cast<char>(random() % 256);
        }
        std::string expected;
        for (char ch : in) {
          const ByteText& text = table[static_cast<std::uint8_t>(ch)];
          expected.append(text.text.data(), text.length);
        }
        // A byte becomes at most 7, so 8 for each leaves room to spare; `resize` then cuts to the
        // returned length.
        std::string out(length * 8 + 64, '#');
        out.resize(form.expand(in.data(), length, out.data(), table));
        ASSERT_EQ(out, expected) << form.name << ": " << length << " bytes, " << plain_share
                                 << " % plain";
      }
    }
}

}  // namespace
}  // namespace korvaxi
