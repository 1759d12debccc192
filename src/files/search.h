// Directory searches under long names or 8.3 names, and the directory test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/fs/host_listing.h"

namespace korvaxi {

class FileServices;

/// The state of one directory search, owned by the caller.
struct LongSearchRec {
  std::uint32_t Attributes = 0;        ///< attribute byte of the found entry, zero-extended
  std::uint64_t Size = 0;              ///< size of the found entry
  std::string FoundName;               ///< long name, or the 8.3 name on a drive without long names
  std::string HostDirectory;           ///< where the host found the entry, for opening it
  std::string HostName;                ///< the entry's own name there, as the host spells it
  platform::Handle SearchHandle = -1;  ///< the host's search, in either branch
  bool LongSearchOpen = false;         ///< the search runs under long names
  std::uint8_t Required = 0;           ///< attribute bits a long-name match must have
};

/// Starts a search for `path` (directory and wildcard name) and takes the first match; the
/// result (`DosResult`) is 0 when the record holds an entry.
platform::DosCode FindFirstLong(FileServices& files, std::string_view path, std::uint16_t mask,
                                LongSearchRec& search);
/// Reads at once every entry that a search for `path` (directory and wildcard name) finds,
/// of every kind, under long names where the drive has them: names and kinds now, the rest
/// of each entry's status when asked for. 0 when `listing` holds an entry.
platform::DosCode ListEntriesLong(FileServices& files, std::string_view path,
                                  platform::HostListing& listing);
/// The same for every entry of the directory that a search listed as `host_name` in
/// `host_dir` (`HostListing::HostDirectory`, `HostName`), that very directory, under long
/// names or 8.3 forms.
platform::DosCode ListListedEntriesLong(FileServices& files, std::string_view host_dir,
                                        std::string_view host_name, bool long_names,
                                        platform::HostListing& listing);
/// The next match; 18 when there is none.
platform::DosCode FindNextLong(FileServices& files, LongSearchRec& search);
/// Ends a search and releases what the host holds for it.
void FindCloseLong(FileServices& files, LongSearchRec& search);
/// True when `path` (with or without a trailing backslash) names an existing directory.
bool DirectoryExists(FileServices& files, std::string_view path);
/// Every entry that a search under 8.3 names finds for `pattern`, of every kind.
std::vector<platform::EntryInfo> FindEntries(FileServices& files, std::string_view pattern);

}  // namespace korvaxi
