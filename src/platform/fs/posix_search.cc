// Directory searches of the host file system: long names or 8.3 forms, DOS wildcards.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/dos_names.h"
#include "platform/fs/host_errors.h"
#include "platform/fs/posix_file_system.h"

namespace korvaxi::platform {
namespace {

constexpr std::uint8_t kFilteredBits = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolume;

// The status of one host entry, following links; a dangling link counts as a system entry.
EntryInfo DescribeHostEntry(const std::string& host_path, std::string_view host_name) {
  EntryInfo info;
  struct stat st;
  info.link = ::lstat(host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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
  if (!dir.root) forms = {".", ".."};
  for (const std::string& name : names) forms.push_back(HostNameToDos(name));
  std::vector<std::string> shorts = ShortForms(forms);
  std::size_t skip = dir.root ? 0 : 2;

  // Names are matched now; each entry's status is taken when the search reaches it.
  Search found;
  found.allowed = allowed;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    bool dot_entry = i < skip;
    bool match = long_names ? MatchesLongPattern(name_part, forms[i]) ||
                                  MatchesShortPattern(name_part, shorts[i])
                            : MatchesShortPattern(name_part, shorts[i]);
    if (!match) continue;
    std::string host_name = dot_entry ? forms[i] : names[i - skip];
    std::string host_path = dot_entry ? dir.host : JoinHost(dir.host, host_name);
    found.candidates.push_back(
        {std::move(host_path), std::move(host_name), long_names ? forms[i] : shorts[i]});
  }
  if (!NextMatch(found, entry)) return long_names ? kFileNotFound : kNoMoreFiles;
  search = next_search_++;
  searches_.emplace(search, std::move(found));
  return kOk;
}

bool PosixFileSystem::NextMatch(Search& state, EntryInfo& entry) {
  while (state.next < state.candidates.size()) {
    Candidate& candidate = state.candidates[state.next++];
    EntryInfo info = DescribeHostEntry(candidate.host_path, candidate.host_name);
    if ((info.attr & kFilteredBits & ~state.allowed) != 0) continue;
    info.name = std::move(candidate.shown_name);
    entry = std::move(info);
    return true;
  }
  return false;
}

DosCode PosixFileSystem::FindNext(Handle search, EntryInfo& entry) {
  auto it = searches_.find(search);
  if (it == searches_.end()) return kNoMoreFiles;
  return NextMatch(it->second, entry) ? kOk : kNoMoreFiles;
}

void PosixFileSystem::FindClose(Handle search) { searches_.erase(search); }

}  // namespace korvaxi::platform
