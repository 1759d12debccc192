// DOS path resolution under the drive map and the host's side of names.
#include "platform/fs/posix_resolve.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/fs/dos_names.h"
#include "platform/fs/mount_names.h"
#include "platform/fs/posix_file_system.h"
#include "platform/fs/scratch_files.h"
#include "text/ascii.h"

namespace korvaxi::platform {
namespace {

// Follows links, so a link to a directory counts as one; a failing status call reads as "no
// directory".
bool IsHostDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostEntryExists(int at, const std::string& path) {
  struct stat st;
  return ::fstatat(at, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether `part`, the last component of a path, may name an entry that is to be made.
bool IsPlainLastName(std::string_view part) {
  return part.find_first_of("*?\"<>|:") == std::string_view::npos;
}

// Whether `host_path` lies in `dir` (or is it); `rest` is what follows, without a slash.
bool HostPrefix(const std::string& dir, const std::string& host_path, std::string& rest) {
  // "/" already ends in its slash, so the check below for a slash after the prefix would fail for
  // it.
  if (dir == "/") {
    rest = host_path.substr(1);
    return !host_path.empty() && host_path[0] == '/';
  }
  if (host_path.compare(0, dir.size(), dir) != 0) return false;
  if (host_path.size() == dir.size()) {
    rest.clear();
    return true;
  }
  // The prefix must end at a component: /data holds /data/a but not /database.
  if (host_path[dir.size()] != '/') return false;
  rest = host_path.substr(dir.size() + 1);
  return true;
}

// The name under which a drive without long names lists the entry `host_name` of
// `host_dir`: its 8.3 form, the alias that resolving leads back to it; the name in code
// page 437 where the directory cannot be read.
std::string ListedShortName(const std::string& host_dir, std::string_view host_name) {
  std::vector<std::string> names;
  int error = 0;
  if (ListHostDirectory(host_dir, names, error)) {
    std::vector<std::string> forms;
    for (const std::string& name : names) forms.push_back(HostNameToDos(name));
    const std::vector<std::string> shorts = ShortForms(forms);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == host_name) return shorts[i];
    }
  }
  return HostNameToDos(host_name);
}

}  // namespace

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string joined = dir;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

bool IsListedName(std::string_view host_dir, std::string_view host_name) {
  // One name of the directory, as a search reported it; nothing that leads elsewhere.
  bool one_name = !host_name.empty() && host_name != "." && host_name != ".." &&
                  host_name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
  return one_name && !host_dir.empty() && host_dir.find('\0') == std::string_view::npos;
}

bool ListHostDirectory(const std::string& dir, std::vector<std::string>& names, int& error,
                       int* dir_fd) {
  return ListHostDirectoryAt(AT_FDCWD, dir, names, error, dir_fd);
}

bool ListHostDirectoryAt(int at, const std::string& dir, std::vector<std::string>& names,
                         int& error, int* dir_fd) {
  names.clear();
  int fd = ::openat(at, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  // The stream takes a descriptor of its own when the caller keeps this one.
  int stream_fd = dir_fd != nullptr ? ::dup(fd) : fd;
  DIR* stream = stream_fd < 0 ? nullptr : ::fdopendir(stream_fd);
  if (stream == nullptr) {
    error = errno;
    if (stream_fd >= 0 && stream_fd != fd) ::close(stream_fd);
    ::close(fd);
    return false;
  }
  while (dirent* entry = ::readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(stream);
  std::sort(names.begin(), names.end());
  if (dir_fd != nullptr) *dir_fd = fd;
  return true;
}

// A writable regular file .profile gets hidden and archive; a read-only directory gets directory
// and read-only; a pipe or device gets system.
std::uint8_t AttributesOf(std::string_view name, bool is_dir, bool is_regular, bool writable) {
  std::uint8_t attr = 0;
  if (is_dir) attr |= kAttrDirectory;
  if (!writable) attr |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= kAttrHidden;
  if (!is_dir && !is_regular) attr |= kAttrSystem;
  if (is_regular) attr |= kAttrArchive;
  return attr;
}

PosixFileSystem::PosixFileSystem(HostFileSystemOptions options)
    : drives_(std::move(options.drives)),
      program_file_(std::move(options.program_file)),
      current_directory_(std::move(options.current_directory)),
      type_tables_(std::move(options.type_tables)),
      lock_wait_ms_(options.lock_wait_ms) {
  if (drives_.empty()) drives_.push_back(DriveMapping{'C', "/", true});
  for (DriveMapping& drive : drives_) {
    if (drive.long_names && HasOnlyShortNames(drive.host_dir)) drive.long_names = false;
    // The host's current directory comes with links resolved, so each drive is also known
    // by its resolved directory.
    char resolved[PATH_MAX];
    bool known = ::realpath(drive.host_dir.c_str(), resolved) != nullptr;
    resolved_dirs_.push_back(known ? std::string(resolved) : drive.host_dir);
  }
}

PosixFileSystem::~PosixFileSystem() {
  for (auto& [handle, fd] : files_) ::close(fd);
  for (int fd : locks_) ::close(fd);
  for (auto& [handle, held] : held_locks_) ::close(held.fd);
  ClearScratchFiles();
}

const DriveMapping* PosixFileSystem::Drive(char letter) const {
  // Only the asked letter is raised, so the map is expected to hold capitals; of two mappings for
  // one letter the first wins.
  letter = UpperAscii(letter);
  for (const DriveMapping& drive : drives_)
    if (drive.letter == letter) return &drive;
  return nullptr;
}

bool PosixFileSystem::HasLongNames(char drive) {
  const DriveMapping* mapping = Drive(drive);
  return mapping != nullptr && mapping->long_names;
}

bool PosixFileSystem::DriveExists(char drive) { return Drive(drive) != nullptr; }

bool PosixFileSystem::FindEntry(int at, const std::string& dir, std::string_view component,
                                std::string& host_name) {
  std::string spelled = DosNameToHost(component);
  if (spelled.size() <= NAME_MAX && HostNameToDos(spelled) == component &&
      HostEntryExists(at, JoinHost(dir, spelled))) {
    host_name = spelled;
    return true;
  }
  std::vector<std::string> names;
  int error = 0;
  if (!ListHostDirectoryAt(at, dir, names, error)) return false;
  std::vector<std::string> forms;
  for (const std::string& name : names) forms.push_back(HostNameToDos(name));
  std::string folded = FoldName(component);
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<std::string> shorts;
    if (pass == 2) shorts = ShortForms(forms);
    for (std::size_t i = 0; i < names.size(); ++i) {
      bool match = pass == 0   ? forms[i] == component
                   : pass == 1 ? FoldName(forms[i]) == folded
                               : shorts[i] == folded;
      if (match) {
        host_name = names[i];
        return true;
      }
    }
  }
  return false;
}

DosCode PosixFileSystem::SplitDosPath(std::string_view path, DosComponents& split) {
  // No DOS path holds a NUL; cut there, one from a broken setting would name another file
  // (a directory and the file in it would become one).
  if (path.find('\0') != std::string_view::npos) return kPathNotFound;
  // A path without a drive, or without a root on the current drive, starts from the current
  // directory; another drive's current directory is its root.
  std::string& full = split.full;
  std::string current = CurrentDirectory();
  bool has_drive = path.size() >= 2 && path[1] == ':';
  std::string_view rest_of_path = has_drive ? path.substr(2) : path;
  bool rooted = !rest_of_path.empty() && (rest_of_path[0] == '\\' || rest_of_path[0] == '/');
  if (has_drive && UpperAscii(path[0]) != UpperAscii(current[0])) {
    full = path;
  } else if (rooted) {
    full = current.substr(0, 2) + std::string(rest_of_path);
  } else {
    full = current + "\\" + std::string(rest_of_path);
  }
  char letter = UpperAscii(full[0]);
  split.drive = (letter >= 'A' && letter <= 'Z') ? Drive(letter) : nullptr;
  if (split.drive == nullptr) return kInvalidDrive;
  split.parts.clear();
  std::string_view rest = std::string_view(full).substr(2);
  while (!rest.empty()) {
    std::size_t cut = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, cut);
    if (!part.empty()) split.parts.push_back(part);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  return kOk;
}

std::string DirectoryKey(char letter, const std::vector<std::string_view>& parts,
                         std::size_t count) {
  std::vector<std::string> walked;
  for (std::size_t i = 0; i < count; ++i) {
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      if (!walked.empty()) walked.pop_back();
      continue;
    }
    walked.push_back(FoldName(parts[i]));
  }
  std::string key{UpperAscii(letter), ':'};
  for (const std::string& part : walked) {
    key += '\\';
    key += part;
  }
  return key;
}

DosCode PosixFileSystem::Resolve(std::string_view path, Resolved& resolved) {
  DosComponents split;
  if (DosCode code = SplitDosPath(path, split)) return code;
  const DriveMapping* drive = split.drive;
  if (!IsHostDirectory(drive->host_dir)) return kNotReady;
  const std::vector<std::string_view>& components = split.parts;
  // An entry of a directory held under its lock is found in that very directory, whatever
  // its name leads to by now.
  if (const HeldDirectory* held = HeldParentOf(drive->letter, components))
    return ResolveInHeld(*held, components.back(), resolved);

  std::vector<std::string> stack{drive->host_dir};
  resolved.exists = true;
  for (std::size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    std::string_view part = components[i];
    if (part == "." || part == "..") {
      if (!IsHostDirectory(stack.back())) return kPathNotFound;
      if (part == ".." && stack.size() > 1) stack.pop_back();
      continue;
    }
    if (!IsHostDirectory(stack.back())) return kPathNotFound;
    std::string host_name;
    if (FindEntry(AT_FDCWD, stack.back(), part, host_name)) {
      stack.push_back(JoinHost(stack.back(), host_name));
    } else if (last) {
      if (!IsPlainLastName(part)) return kPathNotFound;
      stack.push_back(JoinHost(stack.back(), DosNameToHost(part)));
      resolved.exists = false;
    } else {
      return kPathNotFound;
    }
  }
  resolved.host = stack.back();
  resolved.root = stack.size() == 1;
  resolved.dir_fd = AT_FDCWD;
  resolved.name = resolved.host;
  return kOk;
}

const PosixFileSystem::HeldDirectory* PosixFileSystem::HeldParentOf(
    char letter, const std::vector<std::string_view>& parts) const {
  if (held_locks_.empty() || parts.empty() || parts.back() == "." || parts.back() == "..")
    return nullptr;
  std::string key = DirectoryKey(letter, parts, parts.size() - 1);
  for (const auto& [handle, held] : held_locks_)
    if (held.key == key) return &held;
  return nullptr;
}

DosCode PosixFileSystem::ResolveInHeld(const HeldDirectory& held, std::string_view part,
                                       Resolved& resolved) {
  std::string host_name;
  resolved.exists = FindEntry(held.fd, ".", part, host_name);
  if (!resolved.exists) {
    if (!IsPlainLastName(part)) return kPathNotFound;
    host_name = DosNameToHost(part);
  }
  resolved.root = false;
  resolved.dir_fd = held.fd;
  resolved.name = host_name;
  resolved.host = JoinHost(held.host, host_name);
  return kOk;
}

std::string PosixFileSystem::DosPathOf(const std::string& host_path) const {
  const DriveMapping* best = nullptr;
  std::string best_dir, best_rest, rest;
  std::size_t best_length = 0;
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    for (const std::string& dir : {drives_[i].host_dir, resolved_dirs_[i]}) {
      if (!HostPrefix(dir, host_path, rest)) continue;
      std::size_t length = dir == "/" ? 0 : dir.size();
      if (best == nullptr || length > best_length) {
        best = &drives_[i];
        best_length = length;
        best_dir = dir;
        best_rest = rest;
      }
    }
  }
  if (best == nullptr) return {};
  std::string dos{best->letter, ':', '\\'};
  std::string_view remaining = best_rest;
  bool first = true;
  while (!remaining.empty()) {
    std::size_t cut = remaining.find('/');
    std::string_view part = remaining.substr(0, cut);
    if (!part.empty()) {
      if (!first) dos += '\\';
      // A drive without long names shows each name in its 8.3 form, as its listing does.
      dos += best->long_names ? HostNameToDos(part) : ListedShortName(best_dir, part);
      best_dir = JoinHost(best_dir, part);
      first = false;
    }
    remaining = cut == std::string_view::npos ? std::string_view() : remaining.substr(cut + 1);
  }
  return dos;
}

std::string PosixFileSystem::CurrentDirectory() {
  std::string host = current_directory_;
  if (host.empty()) {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) != nullptr) host = buffer;
  }
  std::string dos = host.empty() ? std::string() : DosPathOf(host);
  // A directory outside the mapped drives, or one the host cannot tell, becomes the first drive's
  // root, so the result is never empty.
  if (dos.empty()) dos = std::string{drives_.front().letter, ':', '\\'};
  return dos;
}

std::string PosixFileSystem::ProgramFile() {
  // Empty as well when the program lies under none of the drives.
  return program_file_.empty() ? std::string() : DosPathOf(program_file_);
}

}  // namespace korvaxi::platform
