#include "text/byte_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

namespace korvaxi {
namespace {

TEST(ByteTable, EveryByteAtEveryPlaceAndLengthBecomesItsEntry) {
  ByteTable table;
  std::iota(table.begin(), table.end(), 0);
  std::shuffle(table.begin(), table.end(), std::mt19937(3));
  std::string all(256 * 3, '\0');
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i * 37 % 256);
  for (std::size_t length = 0; length <= 200; ++length) {
    for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{300}}) {
      const std::string in = all.substr(from, length);
      std::string expected(length + 2, '#');
      for (std::size_t i = 0; i < length; ++i)
        expected[i] = static_cast<char>(table[static_cast<std::uint8_t>(in[i])]);
      std::string out(length + 2, '#');  // nothing past the bytes mapped is touched
      MapBytes(in.data(), length, out.data(), table);
      ASSERT_EQ(out, expected) << length << " from " << from;
      std::string in_place = in;
      MapBytes(in_place.data(), length, in_place.data(), table);
      ASSERT_EQ(in_place, expected.substr(0, length));
    }
  }
}

}  // namespace
}  // namespace korvaxi
