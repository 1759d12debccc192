#include "select/directory_listing.h"

#include <compare>
#include <iterator>
#include <utility>

#include "screen/keyboard.h"
#include "text/short_text.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

constexpr std::uint16_t kSearchMask = 0x3F;

bool Less(const std::string& a, const std::string& b) { return CompareBytes(a, b) < 0; }

// The quicksort over 0-based positions, exchanging entries and their keys together. It is
// written out on purpose: it is not stable, and its very partitioning fixes the order of
// names that are equal once upper-cased ("readme", "README"), which the listing shows; a
// swap for std::sort would change that order. The two parts of a partition are disjoint, so
// sorting the smaller one first by recursion and the larger one in the loop gives the same
// order as recursing into both, with a depth of at most log2 of the count.
void QuickSort(EntryList& entries, std::vector<std::string>& keys, std::ptrdiff_t first,
               std::ptrdiff_t last, std::ptrdiff_t base) {
  while (first < last) {
    std::ptrdiff_t i = first, j = last;
    const std::string pivot = keys[(first + last) / 2 - base];
    do {
      while (Less(keys[i - base], pivot)) ++i;
      while (Less(pivot, keys[j - base])) --j;
      if (i <= j) {
        std::swap(entries[i], entries[j]);
        std::swap(keys[i - base], keys[j - base]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - first < last - i) {
      if (first < j) QuickSort(entries, keys, first, j, base);
      first = i;
    } else {
      if (i < last) QuickSort(entries, keys, i, last, base);
      last = j;
    }
  }
}

}  // namespace

void ReadDirectory(FileServices& files, std::string_view source_dir, EntryList& entries,
                   std::string* host_directory, const ListedDirectory* listed) {
  // One search fills both groups, each in the order that a search of its own would give,
  // so a large directory is read only once.
  entries.clear();
  EntryList plain_files;
  LongSearchRec search;
  DosCode DosResult =
      listed != nullptr
          ? FindFirstListedLong(files, listed->HostDirectory, listed->HostName,
                                DriveHasLongNames(files, source_dir.empty() ? '\0' : source_dir[0]),
                                kSearchMask, search)
          : FindFirstLong(files, std::string(source_dir) + "*.*", kSearchMask, search);
  if (host_directory != nullptr)
    *host_directory = DosResult == platform::kOk ? search.HostDirectory : std::string();
  while (DosResult == platform::kOk) {
    auto attr = static_cast<std::uint8_t>(search.Attributes & 0xFF);
    // The next search step fills the name anew, so the entry may take it.
    if (attr & platform::kAttrDirectory) {
      if (search.FoundName != ".")
        entries.push_back(
            DirEntry{std::move(search.FoundName), attr, search.Size, std::move(search.HostName)});
    } else if ((attr & platform::kAttrVolume) == 0) {
      plain_files.push_back(
          DirEntry{std::move(search.FoundName), attr, search.Size, std::move(search.HostName)});
    }
    DosResult = FindNextLong(files, search);
  }
  FindCloseLong(files, search);
  std::size_t directories = entries.size();
  entries.insert(entries.end(), std::make_move_iterator(plain_files.begin()),
                 std::make_move_iterator(plain_files.end()));
  if (directories > 1) SortEntries(entries, 1, directories);
  if (entries.size() > directories + 1) SortEntries(entries, directories + 1, entries.size());
}

void SortEntries(EntryList& entries, std::size_t first, std::size_t last) {
  if (first < 1 || last > entries.size() || first >= last) return;
  std::vector<std::string> keys;
  keys.reserve(last - first + 1);
  for (std::size_t n = first; n <= last; ++n) keys.push_back(UpperText(entries[n - 1].Name));
  auto base = static_cast<std::ptrdiff_t>(first - 1);
  QuickSort(entries, keys, base, static_cast<std::ptrdiff_t>(last - 1), base);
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
