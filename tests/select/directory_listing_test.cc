/*
 * Tests how a directory listing is sorted and shown: the order of names, the text of sizes and
 * entries, and the Alt keys that select a drive. SortEntries is a quicksort over a stretch of an
 * EntryList, compared here with a simple recursive version that must agree even among equal names.
 * SortGroup has to reach the same result from any incoming order, as if the names had arrived in
 * search order. Files and Names convert between plain strings and an EntryList for these
 * comparisons.
 */
#include "select/directory_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/short_text.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

EntryList Files(const std::vector<std::string>& names) {
  EntryList entries;
  // Attribute and size are the same for all entries, so only the names can affect the order.
  for (const std::string& name : names) entries.push_back(DirEntry{name, 0x20, 0});
  return entries;
}

std::vector<std::string> Names(const EntryList& entries) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < entries.size(); ++i) names.emplace_back(entries.Name(i));
  return names;
}

TEST(SortEntries, OrdersByUpperCasedBytes) {
  // ".." sorts after names that start below the dot; umlauts (80h and up) come after Z and
  // ä sorts with Ä.
  EntryList entries =
      Files({"zebra", "\x84rger", "..", "0dir", "-minus", "Apfel", "!bang", "\x8Epfel", "b"});
  // The bounds count from 1 and include both ends. 84h is upper-cased to 8Eh, so the two umlaut
  // names are decided by their second letters: P comes before R.
  SortEntries(entries, 1, entries.size());
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"!bang", "-minus", "..", "0dir", "Apfel", "b",
                                                      "zebra", "\x8Epfel", "\x84rger"}));
}

TEST(SortEntries, NamesDifferingOnlyInCaseStayTogether) {
  EntryList entries = Files({"README", "b.txt", "readme", "A.txt", "ReadMe", "c.txt"});
  SortEntries(entries, 1, entries.size());
  std::vector<std::string> names = Names(entries);
  EXPECT_EQ(names[0], "A.txt");
  EXPECT_EQ(names[1], "b.txt");
  EXPECT_EQ(names[2], "c.txt");
  // The three spellings are equal to the sort and their mutual order is not checked here, only
  // that they fill the last three places.
  for (int k = 3; k < 6; ++k) EXPECT_EQ(UpperText(names[k]), "README");
}

TEST(SortEntries, SortsOnlyTheGivenStretch) {
  EntryList entries = Files({"z", "y", "c", "b", "a"});
  // Entries 3 to 5 are c, b and a; z and y lie outside the stretch and keep their places though
  // they sort later.
  SortEntries(entries, 3, 5);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"z", "y", "a", "b", "c"}));
}

// The plain scheme that recurses into both parts; the listing must give the same order,
// also among names that compare equal.
void ReferenceSort(std::vector<std::string>& names, long first, long last) {
  long i = first, j = last;
  // Kept as a copy because the swaps below can move the middle name elsewhere. The comparisons are
  // strict, so both scans stop at names equal to the pivot; this also keeps the first pass inside
  // the stretch.
  std::string pivot = UpperText(names[(first + last) / 2]);
  do {
    while (CompareBytes(UpperText(names[i]), pivot) < 0) ++i;
    while (CompareBytes(UpperText(names[j]), pivot) > 0) --j;
    // Swaps even when both indexes meet, because the step past each other is what ends the loop.
    // Equal names are exchanged too, so their final order depends on these exact steps.
    if (i <= j) std::swap(names[i++], names[j--]);
  } while (i <= j);
  if (first < j) ReferenceSort(names, first, j);
  if (i < last) ReferenceSort(names, i, last);
}

TEST(SortEntries, SameOrderAsTheTwoSidedRecursion) {
  // The fixed seed gives the same names in each run, so a failing round can be repeated.
  std::mt19937 random(7);
  // Long names too, which share their first eight bytes or more and differ in case, or
  // in an umlaut, on either side of the eighth and sixteenth.
  const std::vector<std::string> pool = {"a",
                                         "A",
                                         "b",
                                         "B",
                                         "ab",
                                         "AB",
                                         "aB",
                                         "\x84",
                                         "\x8E",
                                         "Bericht vom Montag",
                                         "BERICHT VOM MONTAG",
                                         "Bericht vom montaG.txt",
                                         "Bericht vom Mont",
                                         "Bericht vom \x84rger",
                                         "Bericht vom \x8Erger",
                                         "Bericht ",
                                         "BerichT",
                                         "Bericht 000010 vom Wochenende.txt",
                                         "Bericht 000001 vom Wochenende.txt"};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> names(2 + random() % 60);
    for (auto& name : names) name = pool[random() % pool.size()];
    EntryList entries = Files(names);
    // Counts from 0 while SortEntries counts from 1; both include the last entry. The entries were
    // built beforehand, so both sorts start from the same order.
    ReferenceSort(names, 0, static_cast<long>(names.size()) - 1);
    SortEntries(entries, 1, entries.size());
    ASSERT_EQ(Names(entries), names);
  }
}

TEST(SortGroup, AnyOrderSortsAsTheQuicksortSortsTheSearchOrder) {
  // Distinct names, as one directory holds them; some equal once upper-cased. The search
  // order is ".." first, then the bytes of the names.
  std::mt19937 random(11);
  const std::vector<std::string> pool = {"..",    "-x", "a",     "A",     "b",    "B",
                                         "ab",    "AB", "aB",    "Ab",    "\x84", "\x8E",
                                         "\x84x", "c",  "C.txt", "c.TXT", "zz"};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> names = pool;
    std::shuffle(names.begin(), names.end(), random);
    names.resize(2 + random() % (pool.size() - 1));
    // Shortens about every third group; a two-name group containing "a" shrinks to one, so the
    // single-entry case can occur as well.
    if (round % 3 == 0) names.erase(std::remove(names.begin(), names.end(), "a"), names.end());
    EntryList entries = Files(names);
    std::vector<std::string> expected = names;
    // Builds the search order: if exactly one name is "..", it goes first, otherwise plain bytes
    // decide, with upper and lower case distinct. The quicksort is not stable, so this starting
    // order settles how names equal after upper-casing end up.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      return (a == "..") != (b == "..") ? a == ".." : a < b;
    });
    ReferenceSort(expected, 0, static_cast<long>(expected.size()) - 1);
    SortGroup(entries, 1, entries.size());
    ASSERT_EQ(Names(entries), expected);
  }
}

// Names laid out so that the middle entry of every stretch holds its largest key: each
// partition then splits off one entry only, the deepest nesting the scheme can reach.
std::vector<std::string> WorstCaseNames(std::size_t count) {
  // `slot[k]` is the original index of the entry now at position k. For each stretch 0 to `last`,
  // the middle entry gets the largest remaining value and is then swapped to the end, as the sort
  // would do. For four names the values become 1, 3, 0, 2: the first partition moves 3 to the end
  // and leaves 1, 2, 0, whose middle is again the largest. `count` must be at least 1, since count
  // - 1 is unsigned.
  std::vector<std::size_t> slot(count), value(count);
  for (std::size_t k = 0; k < count; ++k) slot[k] = k;
  for (std::size_t last = count - 1; last > 0; --last) {
    value[slot[last / 2]] = last;
    std::swap(slot[last / 2], slot[last]);
  }
  value[slot[0]] = 0;
  std::vector<std::string> names;
  // Adding 100000 gives all names six digits, so text order equals numeric order.
  for (std::size_t v : value) names.push_back(std::to_string(100000 + v));
  return names;
}

TEST(SortEntries, UnfavourableAndLargeOrdersSortFully) {
  std::vector<std::string> sorted_big;
  for (int k = 0; k < 100000; ++k) sorted_big.push_back(std::to_string(100000 + k));
  std::vector<std::string> reversed_big(sorted_big.rbegin(), sorted_big.rend());
  for (const auto& names : {WorstCaseNames(4000), sorted_big, reversed_big}) {
    SCOPED_TRACE(names.size());
    EntryList entries = Files(names);
    SortEntries(entries, 1, entries.size());
    // The names are distinct digit strings, so upper-casing and ties play no part and std::sort
    // gives the one valid order.
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Names(entries), expected);
  }
}

TEST(FormatSize, GroupsDigitsRightAligned) {
  struct Case {
    std::uint64_t size;
    std::string text;
  } cases[] = {
      {0, "            0"},
      {999, "          999"},
      {1000, "        1.000"},
      {12345, "       12.345"},
      {1000000, "    1.000.000"},
      {1234567890, "1.234.567.890"},
      {2147483648ull, "2.147.483.648"},
      {4294967296ull, "4.294.967.296"},
      {9999999999ull, "9.999.999.999"},
      {12345678901ull, "12.345.678.901"},
      {18446744073709551615ull, "18.446.744.073.709.551.615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(FormatSize(c.size), c.text);
  }
}

TEST(EntryText, DirectoriesAndFiles) {
  struct Case {
    const char* name;
    std::uint8_t attr;
    std::uint64_t size;
    const char* text;
  };
  // Bit 10h selects the directory form, which drops size and flags: GAMES shows no 4096. For
  // files, bits 01h, 02h, 04h and 20h give R, H, S and A, with a dot for each clear bit, so 26h
  // reads .HSA and 21h reads R..A.
  const Case cases[] = {
      {"GAMES", 0x10, 4096, "              [GAMES]"},
      {"..", 0x10, 0, "              [..]"},
      {"IO.SYS", 0x26, 40000, "       40.000 .HSA IO.SYS"},
      {"hidden", 0x06, 1, "            1 .HS. hidden"},
      {"notes.txt", 0x21, 1000, "        1.000 R..A notes.txt"},
      {"plain", 0x00, 5, "            5 .... plain"},
      {"big.iso", 0x20, 12345678901ull, "12.345.678.901 ...A big.iso"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EntryText(DirEntry{c.name, c.attr, c.size}), c.text);
  }
}

TEST(EntryText, KeepsNamesLongerThanTheScreen) {
  std::string name(120, 'x');
  EXPECT_EQ(EntryText(DirEntry{name, 0x20, 0}), FormatSize(0) + " ...A " + name);
}

TEST(AltKeyDrive, MapsTheTwentySixAltCodes) {
  // The scan code is in the high byte and follows the keyboard's layout, not the alphabet: A is
  // 1Eh but B is 30h. The low byte must be 0, which separates Alt+D (2000h) from a plain d
  // (2064h); Up also has a zero low byte but no letter's scan code.
  EXPECT_EQ(AltKeyDrive(0x1E00), 'A');
  EXPECT_EQ(AltKeyDrive(0x3000), 'B');
  EXPECT_EQ(AltKeyDrive(0x2000), 'D');
  EXPECT_EQ(AltKeyDrive(0x1000), 'Q');
  EXPECT_EQ(AltKeyDrive(0x2C00), 'Z');
  EXPECT_EQ(AltKeyDrive(0x2064), 0);  // plain d
  EXPECT_EQ(AltKeyDrive(0x4800), 0);  // Up
  EXPECT_EQ(AltKeyDrive(0x011B), 0);  // Esc
}

}  // namespace
}  // namespace korvaxi
