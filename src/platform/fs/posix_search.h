// Directory searches of the host file system: the entries of one host directory whose names
// match a DOS wildcard, as long names or 8.3 forms, handed out one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/fs/file_system.h"
#include "platform/fs/host_listing.h"

namespace korvaxi::platform {

/// The running searches of one host file system, by handle.
class PosixSearches {
 public:
  /// Starts a search of the host directory `dir_host` (a drive's root when `root`) for the
  /// DOS wildcard name `name_part`, as `FileSystem::FindFirst` describes it.
  DosCode Start(const std::string& dir_host, bool root, std::string_view name_part,
                std::uint8_t allowed, bool long_names, Handle& search, EntryInfo& entry);
  /// The next entry of `search`; 18 when there are no more.
  DosCode Next(Handle search, EntryInfo& entry);
  /// Ends `search`; nothing for a handle that is not running.
  void Close(Handle search);

 private:
  struct Search {
    HostListing listing;  ///< the entries whose names match, in the order of a search
    std::size_t next = 0;
    std::uint8_t allowed = 0;
  };

  /// Takes the next entry whose attributes are allowed; false when none is left.
  static bool NextMatch(Search& state, EntryInfo& entry);

  std::map<Handle, Search> searches_;
  Handle next_search_ = 1;
};

}  // namespace korvaxi::platform
