// Directory searches of the host file system: long names or 8.3 forms, DOS wildcards.
#include "platform/fs/posix_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/dos_names.h"
#include "platform/fs/host_errors.h"
#include "platform/fs/posix_file_system.h"

namespace korvaxi::platform {
namespace {

constexpr std::uint8_t kFilteredBits = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume;

// The status of the entry `name` in the open directory `dir_fd`, following links; one call
// for every entry that is no link.
EntryInfo DescribeInDirectory(int dir_fd, const std::string& name) {
  struct stat st;
  bool link = false;
  bool known = HostStatus(dir_fd, name.c_str(), st, link);
  EntryInfo info = DescribeHostEntry(name, known ? &st : nullptr);
  info.link = link;
  return info;
}

}  // namespace

DosCode PosixFileSystem::FindFirst(std::string_view pattern, std::uint8_t allowed, bool long_names,
                                   Handle& search, EntryInfo& entry) {
  search = -1;
  if (pattern.find('\0') != std::string_view::npos) return kPathNotFound;
  std::size_t cut = pattern.find_last_of("\\/");
  std::string_view dir_part, name_part;
  if (cut != std::string_view::npos) {
    dir_part = pattern.substr(0, cut + 1);
    name_part = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dir_part = pattern.substr(0, 2);
    name_part = pattern.substr(2);
  } else {
    name_part = pattern;
  }
  Resolved dir;
  DosCode code = Resolve(dir_part.empty() ? std::string_view(".") : dir_part, dir);
  if (code != kOk) return code;
  if (!dir.exists) return kPathNotFound;
  return searches_.Start(dir.host, dir.root, name_part, allowed, long_names, search, entry);
}

DosCode PosixFileSystem::FindFirstListed(std::string_view host_dir, std::string_view host_name,
                                         std::uint8_t allowed, bool long_names, Handle& search,
                                         EntryInfo& entry) {
  search = -1;
  if (!IsListedName(host_dir, host_name)) return kPathNotFound;
  // A listed directory is an entry of another one, so never a drive's root.
  return searches_.Start(JoinHost(std::string(host_dir), host_name), false, "*.*", allowed,
                         long_names, search, entry);
}

DosCode PosixFileSystem::FindNext(Handle search, EntryInfo& entry) {
  return searches_.Next(search, entry);
}

void PosixFileSystem::FindClose(Handle search) { searches_.Close(search); }

PosixSearches::~PosixSearches() {
  for (auto& [handle, search] : searches_) ::close(search.dir_fd);
}

DosCode PosixSearches::Start(const std::string& dir_host, bool root, std::string_view name_part,
                             std::uint8_t allowed, bool long_names, Handle& search,
                             EntryInfo& entry) {
  // The entries' status is taken relative to the open directory, not by their full paths.
  int dir_fd = -1;
  std::vector<std::string> names;
  int error = 0;
  if (!ListHostDirectory(dir_host, names, error, &dir_fd))
    return error == ENOTDIR || error == ENOENT ? kPathNotFound : DosCodeFromErrno(error);

  std::vector<std::string> forms;
  forms.reserve(names.size() + 2);
  if (!root) forms = {".", ".."};
  for (const std::string& name : names) forms.push_back(HostNameToDos(name));
  // The 8.3 forms are made only where the search shows them or a pattern may match them.
  bool every_name = long_names && MatchesEveryName(name_part);
  std::vector<std::string> shorts;
  if (!every_name) shorts = ShortForms(forms);
  std::size_t skip = root ? 0 : 2;

  // Names are matched now; each entry's status is taken when the search reaches it.
  Search found;
  found.allowed = allowed;
  found.dir_fd = dir_fd;
  found.host_dir = dir_host;
  found.candidates.reserve(forms.size());
  for (std::size_t i = 0; i < forms.size(); ++i) {
    bool match = every_name || (long_names && MatchesLongPattern(name_part, forms[i])) ||
                 MatchesShortPattern(name_part, shorts[i]);
    if (!match) continue;
    bool dot_entry = i < skip;
    // "." and ".." both describe the listed directory itself, neither of them hidden.
    std::string host_name = dot_entry ? "." : std::move(names[i - skip]);
    std::string shown = long_names ? std::move(forms[i]) : std::move(shorts[i]);
    found.candidates.push_back({std::move(host_name), std::move(shown)});
  }
  if (!NextMatch(found, entry)) {
    ::close(dir_fd);
    return long_names ? kFileNotFound : kNoMoreFiles;
  }
  search = next_search_++;
  searches_.emplace(search, std::move(found));
  return kOk;
}

bool PosixSearches::NextMatch(Search& state, EntryInfo& entry) {
  while (state.next < state.candidates.size()) {
    Candidate& candidate = state.candidates[state.next++];
    EntryInfo info = DescribeInDirectory(state.dir_fd, candidate.host_name);
    if ((info.attr & kFilteredBits & ~state.allowed) != 0) continue;
    info.name = std::move(candidate.shown_name);
    info.host_dir = state.host_dir;
    // "." and ".." both carry ".", the listed directory itself, for their status.
    info.host_name = info.name == ".." ? ".." : std::move(candidate.host_name);
    entry = std::move(info);
    return true;
  }
  return false;
}

DosCode PosixSearches::Next(Handle search, EntryInfo& entry) {
  auto it = searches_.find(search);
  if (it == searches_.end()) return kNoMoreFiles;
  return NextMatch(it->second, entry) ? kOk : kNoMoreFiles;
}

void PosixSearches::Close(Handle search) {
  auto it = searches_.find(search);
  if (it == searches_.end()) return;
  ::close(it->second.dir_fd);
  searches_.erase(it);
}

}  // namespace korvaxi::platform
