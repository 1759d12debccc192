// The directory listing behind the file selector: one directory read into a sorted list of
// entries (directories first, then files), the text of one list line, and drive changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "files/file_services.h"

namespace korvaxi {

/// One entry of a directory as its row shows it.
struct DirEntry {
  std::string Name;        ///< the whole name, code page 437 (long name or 8.3 form)
  std::uint8_t Attr = 0;   ///< the DOS attribute byte
  std::uint64_t Size = 0;  ///< size in bytes
  std::string HostName{};  ///< the entry's own name on the host, to open it as that very file

  bool IsDirectory() const { return (Attr & platform::kAttrDirectory) != 0; }
};

/// The entries of one directory: directories first, then plain files, each group sorted.
/// Entry number n (from 1) is element n - 1. Names and kinds are known for every entry; an
/// entry's attributes and size are taken from the host when it is first asked for whole
/// (the rows on screen, the file chosen) and kept from then on.
class EntryList {
 public:
  std::size_t size() const { return listing_.size(); }
  bool empty() const { return listing_.empty(); }
  std::string_view Name(std::size_t index) const { return listing_.Name(index); }
  std::string_view HostName(std::size_t index) const { return listing_.HostName(index); }
  bool IsDirectory(std::size_t index) const { return listing_.IsDirectory(index); }
  /// The whole entry. Taking its status once and keeping it changes nothing the list
  /// shows, so this reads the list.
  DirEntry operator[](std::size_t index) const;

  /// Adds an entry made without a directory (its host name is its name when empty).
  void push_back(const DirEntry& entry);
  void clear() { listing_.Clear(); }
  /// The host's records, which a listing fills and the sort orders.
  platform::HostListing& Records() { return listing_; }

 private:
  mutable platform::HostListing listing_;
};
/// A directory as a listing found it: shown as `Directory` (DOS, ending with a backslash),
/// the entry `HostName` of the host directory `HostDirectory`.
struct ListedDirectory {
  std::string Directory;
  std::string HostDirectory;
  std::string HostName;
};

/// Fills `entries` with every entry of `source_dir` (which ends with a backslash, or is
/// empty for the current directory); "." is left out, ".." kept, volume labels dropped.
/// A search that fails yields no entries for its pass. With `host_directory`, that is set to
/// the directory as the host spells it where the entries were found (empty without any).
/// With `listed`, the entries are those of that very directory, whatever `source_dir`
/// would be found as now.
void ReadDirectory(FileServices& files, std::string_view source_dir, EntryList& entries,
                   std::string* host_directory = nullptr, const ListedDirectory* listed = nullptr);

/// Sorts entries `first` to `last` (numbers from 1) by their upper-cased names in place;
/// names equal once upper-cased come in the order of its own quicksort, not std::sort's.
void SortEntries(EntryList& entries, std::size_t first, std::size_t last);

/// Sorts entries `first` to `last` (numbers from 1), which stand in any order, as
/// `SortEntries` sorts them in the order of a search of their directory.
void SortGroup(EntryList& entries, std::size_t first, std::size_t last);

/// A size right-aligned in 13 columns with dots between groups of three digits; sizes of
/// more than ten digits grow to the left.
std::string FormatSize(std::uint64_t size);

/// The text of an entry's list line, without the marker column and the filling spaces.
std::string EntryText(const DirEntry& entry);

/// The drive letter of an Alt+letter key code; 0 for any other code.
char AltKeyDrive(std::uint16_t code);

/// `letter`, or 0 when it is a drive letter that names no drive; other bytes stay.
char CheckDrive(FileServices& files, char letter);

/// The root (such as "D:\\") of the drive that an Alt+letter `code` names, when that drive
/// can be used; none for other keys and drives the system does not know.
std::optional<std::string> ChangeDrive(FileServices& files, std::uint16_t code);

}  // namespace korvaxi
