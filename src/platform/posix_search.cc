// Directory searches of the host file system: long names or 8.3 forms, DOS wildcards.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/host_errors.h"
#include "platform/posix_file_system.h"

namespace korvaxi::platform {
namespace {

// An entry carrying one of these bits is found only when the caller allows it; other attribute
// bits never hide an entry.
constexpr std::uint8_t kFilteredBits = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume;

// The status of one host entry, following links; a dangling link counts as a system entry.
EntryInfo DescribeHostEntry(const std::string& host_path, std::string_view host_name) {
  EntryInfo info;
  struct stat st;
  // stat fails on a dangling link, where lstat still describes the link itself; when both fail,
  // the entry is kept with attributes that take it for neither directory nor regular file.
  if (::stat(host_path.c_str(), &st) != 0 && ::lstat(host_path.c_str(), &st) != 0) {
    info.attr = AttributesOf(host_name, false, false, true);
    return info;
  }
  bool is_dir = S_ISDIR(st.st_mode);
  info.regular = S_ISREG(st.st_mode);
  info.attr = AttributesOf(host_name, is_dir, info.regular, (st.st_mode & S_IWUSR) != 0);
  info.size = info.regular ? static_cast<std::uint64_t>(st.st_size) : 0;
  return info;
}

}  // namespace

DosCode PosixFileSystem::FindFirst(std::string_view pattern, std::uint8_t allowed, bool long_names,
                                   Handle& search, EntryInfo& entry) {
  search = -1;
  pattern = pattern.substr(0, pattern.find('\0'));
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
  std::vector<std::string> names;
  int error = 0;
  if (!ListHostDirectory(dir.host, names, error))
    return error == ENOTDIR || error == ENOENT ? kPathNotFound : DosCodeFromErrno(error);

  std::vector<std::string> forms;
  // Outside the root the two dot entries come first, so forms[i] belongs to names[i - 2]; in the
  // root both lists start together.
  if (!dir.root) forms = {".", ".."};
  for (const std::string& name : names) forms.push_back(HostNameToDos(name));
  std::vector<std::string> shorts = ShortForms(forms);
  std::size_t skip = dir.root ? 0 : 2;

  Search found;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    bool dot_entry = i < skip;
    bool match = long_names ? MatchesLongPattern(name_part, forms[i]) ||
                                  MatchesShortPattern(name_part, shorts[i])
                            : MatchesShortPattern(name_part, shorts[i]);
    if (!match) continue;
    // Both dot entries take their status from the searched directory itself, not from its parent.
    std::string host_path = dot_entry ? dir.host : JoinHost(dir.host, names[i - skip]);
    EntryInfo info = DescribeHostEntry(host_path, dot_entry ? forms[i] : names[i - skip]);
    // With only kAttrHidden allowed, a hidden directory still fails here on its directory bit.
    if ((info.attr & kFilteredBits & ~allowed) != 0) continue;
    info.name = long_names ? forms[i] : shorts[i];
    found.entries.push_back(std::move(info));
  }
  if (found.entries.empty()) return long_names ? kFileNotFound : kNoMoreFiles;
  // The matches were all gathered above, so FindNext only steps through this list and later
  // changes on disk do not show.
  entry = found.entries[0];
  found.next = 1;
  search = next_search_++;
  searches_.emplace(search, std::move(found));
  return kOk;
}

DosCode PosixFileSystem::FindNext(Handle search, EntryInfo& entry) {
  auto it = searches_.find(search);
  // An unknown or closed handle ends like an exhausted search.
  if (it == searches_.end()) return kNoMoreFiles;
  Search& state = it->second;
  // next is the index of the entry to give; the spent search stays in the map until FindClose.
  if (state.next >= state.entries.size()) return kNoMoreFiles;
  entry = state.entries[state.next++];
  return kOk;
}

void PosixFileSystem::FindClose(Handle search) { searches_.erase(search); }

}  // namespace korvaxi::platform
