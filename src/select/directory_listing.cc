#include "select/directory_listing.h"

#include <algorithm>
#include <compare>

#include "screen/keyboard.h"
#include "text/short_text.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

// Compares `a` and `b` as their upper-cased texts compare, without making them.
std::strong_ordering CompareUpper(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t k = FirstDifference(a, b); k < common; k = FirstDifference(a, b, k + 1)) {
    std::uint8_t upper_a = UpcaseTable[static_cast<std::uint8_t>(a[k])];
    std::uint8_t upper_b = UpcaseTable[static_cast<std::uint8_t>(b[k])];
    if (upper_a != upper_b) return upper_a <=> upper_b;
  }
  return a.size() <=> b.size();
}

bool Less(std::string_view a, std::string_view b) { return CompareUpper(a, b) < 0; }

// The quicksort over 0-based positions, exchanging whole entries. It is written out on
// purpose: it is not stable, and its very partitioning fixes the order of names that are
// equal once upper-cased ("readme", "README"), which the listing shows; a swap for std::sort
// would change that order. The two parts of a partition are disjoint, so sorting the smaller
// one first by recursion and the larger one in the loop gives the same order as recursing
// into both, with a depth of at most log2 of the count.
void QuickSort(platform::HostListing& entries, std::ptrdiff_t first, std::ptrdiff_t last) {
  auto name = [&](std::ptrdiff_t n) { return entries.Name(static_cast<std::size_t>(n)); };
  while (first < last) {
    std::ptrdiff_t i = first, j = last;
    const std::string pivot = UpperText(name((first + last) / 2));
    do {
      while (Less(name(i), pivot)) ++i;
      while (Less(pivot, name(j))) --j;
      if (i <= j) {
        entries.Swap(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - first < last - i) {
      if (first < j) QuickSort(entries, first, j);
      first = i;
    } else {
      if (i < last) QuickSort(entries, i, last);
      last = j;
    }
  }
}

}  // namespace

DirEntry EntryList::operator[](std::size_t index) const {
  platform::ListedStatus status = listing_.Describe(index);
  return DirEntry{std::string(listing_.Name(index)), status.attr, status.size,
                  std::string(listing_.HostName(index))};
}

void EntryList::push_back(const DirEntry& entry) {
  listing_.Add(entry.Name, entry.HostName, entry.Attr, entry.Size);
}

void ReadDirectory(FileServices& files, std::string_view source_dir, EntryList& entries,
                   std::string* host_directory, const ListedDirectory* listed) {
  // One read gives both groups; only the names and kinds are needed to sort them.
  platform::HostListing& listing = entries.Records();
  DosCode code =
      listed != nullptr
          ? ListListedEntriesLong(
                files, listed->HostDirectory, listed->HostName,
                DriveHasLongNames(files, source_dir.empty() ? '\0' : source_dir[0]), listing)
          : ListEntriesLong(files, std::string(source_dir) + "*.*", listing);
  if (host_directory != nullptr)
    *host_directory = code == platform::kOk ? listing.HostDirectory() : std::string();
  if (code != platform::kOk) {
    entries.clear();
    return;
  }
  std::size_t directories = listing.GroupDirectoriesFirst();
  SortGroup(entries, 1, directories);
  SortGroup(entries, directories + 1, entries.size());
}

void SortEntries(EntryList& entries, std::size_t first, std::size_t last) {
  if (first < 1 || last > entries.size() || first >= last) return;
  QuickSort(entries.Records(), static_cast<std::ptrdiff_t>(first - 1),
            static_cast<std::ptrdiff_t>(last - 1));
}

void SortGroup(EntryList& entries, std::size_t first, std::size_t last) {
  if (first < 1 || last > entries.size() || first >= last) return;
  // Names that differ once upper-cased have one sorted order, whatever the sort and the
  // order they came in. Only where some are equal does the quicksort's own order show, and
  // that depends on the order of a search, so those groups are sorted again from it.
  platform::HostListing& listing = entries.Records();
  listing.SortByName(first - 1, last,
                     [](std::string_view a, std::string_view b) { return Less(a, b); });
  bool ties = false;
  for (std::size_t n = first; n < last && !ties; ++n)
    ties = CompareUpper(listing.Name(n - 1), listing.Name(n)) == 0;
  if (!ties) return;
  listing.SortInSearchOrder(first - 1, last);
  SortEntries(entries, first, last);
}

std::string FormatSize(std::uint64_t size) {
  std::string digits = std::to_string(size);
  std::string text;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) text += '.';
    text += digits[k];
  }
  constexpr std::size_t kWidth = 13;
  if (text.size() < kWidth) text.insert(0, kWidth - text.size(), ' ');
  return text;
}

std::string EntryText(const DirEntry& entry) {
  if (entry.IsDirectory()) return Spaces(14) + "[" + entry.Name + "]";
  std::string letters = "....";
  if (entry.Attr & platform::kAttrReadOnly) letters[0] = 'R';
  if (entry.Attr & platform::kAttrHidden) letters[1] = 'H';
  if (entry.Attr & platform::kAttrSystem) letters[2] = 'S';
  if (entry.Attr & platform::kAttrArchive) letters[3] = 'A';
  return FormatSize(entry.Size) + " " + letters + " " + entry.Name;
}

char AltKeyDrive(std::uint16_t code) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (AltLetterCode(letter) == code) return letter;
  }
  return 0;
}

char CheckDrive(FileServices& files, char letter) {
  if (letter < 'A' || letter > 'Z') return letter;
  // The host has one name per drive, so a drive that exists keeps its letter.
  return files.DriveExists(letter) ? letter : 0;
}

std::optional<std::string> ChangeDrive(FileServices& files, std::uint16_t code) {
  char letter = AltKeyDrive(code);
  if (letter != 0) letter = CheckDrive(files, letter);
  if (letter == 0) return std::nullopt;
  return std::string(1, letter) + ":\\";
}

}  // namespace korvaxi
