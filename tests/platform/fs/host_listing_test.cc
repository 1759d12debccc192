#include "platform/fs/host_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace korvaxi::platform {
namespace {

// The search order: "." and ".." first, then the host names' bytes as unsigned values, also
// where long names share their first eight bytes or more and differ in a byte of 80h and up.
TEST(HostListing, SearchOrderIsDotsFirstThenTheBytesOfTheHostNames) {
  std::vector<std::string> names = {"Bericht 000010 vom Wochenende.txt",
                                    "Bericht 000001 vom Wochenende.txt",
                                    "Bericht 00000",
                                    "Bericht 000001 vom Wochenende.tx",
                                    "Bericht \xC3\xA4rger",
                                    "Bericht zz",
                                    "Bericht ",
                                    "Bericht",
                                    "-",
                                    "..",
                                    ".",
                                    "\xE6\x97\xA5",
                                    "a"};
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    int rank_a = a == "." ? 0 : a == ".." ? 1 : 2, rank_b = b == "." ? 0 : b == ".." ? 1 : 2;
    return rank_a != rank_b ? rank_a < rank_b : a < b;  // std::string compares unsigned bytes
  });
  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(names.begin(), names.end(), random);
    HostListing listing;
    // Shown names that differ from the host names, so that the host names are the ones sorted.
    std::string shown = "x";
    shown += std::to_string(round);
    for (const std::string& name : names) listing.Add(shown, name, 0x20, 0);
    listing.SortInSearchOrder(0, listing.size());
    std::vector<std::string> sorted;
    for (std::size_t i = 0; i < listing.size(); ++i) sorted.emplace_back(listing.HostName(i));
    ASSERT_EQ(sorted, expected) << round;
  }
}

}  // namespace
}  // namespace korvaxi::platform
