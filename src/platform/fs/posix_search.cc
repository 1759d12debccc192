// Directory searches of the host file system: long names or 8.3 forms, DOS wildcards.
#include "platform/fs/posix_search.h"

#include <cerrno>

#include "platform/fs/host_errors.h"
#include "platform/fs/posix_file_system.h"

namespace korvaxi::platform {
namespace {

// A bit outside these four never holds an entry back, whatever `allowed` says.
constexpr std::uint8_t kFilteredBits = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume;

// What a search that matched nothing gives.
DosCode NothingFound(bool long_names) { return long_names ? kFileNotFound : kNoMoreFiles; }

// The code of a host directory that could not be read for a search (`error`: errno).
DosCode SearchFailure(int error) {
  return error == ENOTDIR || error == ENOENT ? kPathNotFound : DosCodeFromErrno(error);
}

// Reads `dir_host` whole into `listing`, as `FileSystem::ListEntries` says.
DosCode ReadListing(const std::string& dir_host, bool root, std::string_view name_part,
                    bool long_names, HostListing& listing) {
  int error = 0;
  if (!listing.Read(dir_host, root, name_part, long_names, error)) return SearchFailure(error);
  if (listing.empty()) {
    listing.Clear();
    return NothingFound(long_names);
  }
  return kOk;
}

}  // namespace

// Splits `pattern` at its last separator, or else after a drive letter's colon, and resolves only
// the part before. `name_part` is a view into `pattern`, so it lasts no longer than the caller's
// text.
DosCode PosixFileSystem::SearchedDirectory(std::string_view pattern, Resolved& dir,
                                           std::string_view& name_part) {
  // Host calls end a name at the first NUL, so the rest of such a pattern would be lost.
  if (pattern.find('\0') != std::string_view::npos) return kPathNotFound;
  std::size_t cut = pattern.find_last_of("\\/");
  std::string_view dir_part;
  if (cut != std::string_view::npos) {
    // The separator stays with the directory, so `\*.C` gives `\` and `*.C`: the root, not the
    // current directory that an empty part stands for.
    dir_part = pattern.substr(0, cut + 1);
    name_part = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    // `C:*.TXT` gives `C:` and `*.TXT`.
    dir_part = pattern.substr(0, 2);
    name_part = pattern.substr(2);
  } else {
    name_part = pattern;
  }
  DosCode code = Resolve(dir_part.empty() ? std::string_view(".") : dir_part, dir);
  if (code != kOk) return code;
  // `Resolve` can succeed for a name that is not there, so existence is asked separately.
  return dir.exists ? kOk : kPathNotFound;
}

DosCode PosixFileSystem::FindFirst(std::string_view pattern, std::uint8_t allowed, bool long_names,
                                   Handle& search, EntryInfo& entry) {
  // Stays -1 on every failure, a value no search gets, as handles count up from 1.
  search = -1;
  Resolved dir;
  std::string_view name_part;
  if (DosCode code = SearchedDirectory(pattern, dir, name_part)) return code;
  return searches_.Start(dir.host, dir.root, name_part, allowed, long_names, search, entry);
}

DosCode PosixFileSystem::ListEntries(std::string_view pattern, bool long_names,
                                     HostListing& listing) {
  listing.Clear();
  Resolved dir;
  std::string_view name_part;
  if (DosCode code = SearchedDirectory(pattern, dir, name_part)) return code;
  return ReadListing(dir.host, dir.root, name_part, long_names, listing);
}

DosCode PosixFileSystem::ListListedEntries(std::string_view host_dir, std::string_view host_name,
                                           bool long_names, HostListing& listing) {
  listing.Clear();
  if (!IsListedName(host_dir, host_name)) return kPathNotFound;
  // A listed directory is an entry of another one, so never a drive's root.
  return ReadListing(JoinHost(std::string(host_dir), host_name), false, "*.*", long_names, listing);
}

DosCode PosixFileSystem::FindNext(Handle search, EntryInfo& entry) {
  return searches_.Next(search, entry);
}

void PosixFileSystem::FindClose(Handle search) { searches_.Close(search); }

DosCode PosixSearches::Start(const std::string& dir_host, bool root, std::string_view name_part,
                             std::uint8_t allowed, bool long_names, Handle& search,
                             EntryInfo& entry) {
  Search found;
  int error = 0;
  if (!found.listing.Read(dir_host, root, name_part, long_names, error))
    return SearchFailure(error);
  // Each entry's status is taken when the search reaches it.
  found.listing.SortInSearchOrder(0, found.listing.size());
  found.allowed = allowed;
  // The first entry is taken before the search is stored, so a search that finds nothing leaves no
  // handle to close.
  if (!NextMatch(found, entry)) return NothingFound(long_names);
  // Numbers are not used again, so a handle closed earlier cannot reach a later search.
  search = next_search_++;
  searches_.emplace(search, std::move(found));
  return kOk;
}

bool PosixSearches::NextMatch(Search& state, EntryInfo& entry) {
  while (state.next < state.listing.size()) {
    // The position moves on before the test, so a later call resumes after both skipped and
    // returned entries.
    EntryInfo info = state.listing.Status(state.next++);
    // Each filtered bit of the entry must be allowed: a hidden directory with only
    // `kAttrDirectory` allowed keeps `kAttrHidden` here and is passed over.
    if ((info.attr & kFilteredBits & ~state.allowed) != 0) continue;
    entry = std::move(info);
    return true;
  }
  return false;
}

// A search that ran out stays in the map until `Close`, and asking it again gives the same code.
DosCode PosixSearches::Next(Handle search, EntryInfo& entry) {
  auto it = searches_.find(search);
  if (it == searches_.end()) return kNoMoreFiles;
  return NextMatch(it->second, entry) ? kOk : kNoMoreFiles;
}

void PosixSearches::Close(Handle search) { searches_.erase(search); }

}  // namespace korvaxi::platform
