// Why a path cannot be used, told in host terms for the user's diagnostics.
#include "platform/fs/posix_describe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fs/dos_names.h"
#include "platform/fs/posix_file_system.h"
#include "text/cp437.h"
#include "text/short_text.h"
#include "text/text_helpers.h"

namespace korvaxi::platform {
namespace {

std::string HostReason(const std::string& host_path, int error) {
  return host_path + ": " + std::strerror(error);
}

// The parent directory of a host path ("/" for an entry of the root).
std::string HostParent(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : host_path.substr(0, slash);
}

// What stands in the way of reading `host_path`; empty when it opens as a plain file.
std::string WhyNotRead(const std::string& host_path) {
  int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return HostReason(host_path, errno);
  struct stat st;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bool directory = !regular && S_ISDIR(st.st_mode);
  ::close(fd);
  if (directory) return HostReason(host_path, EISDIR);
  return regular ? std::string() : host_path + ": not a regular file";
}

// What stands in the way of writing `host_path`, without creating it.
std::string WhyNotWrite(const std::string& host_path) {
  struct stat st;
  if (::stat(host_path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return HostReason(host_path, EISDIR);
    if (!S_ISREG(st.st_mode)) return host_path + ": not a regular file";
    return ::access(host_path.c_str(), W_OK) == 0 ? std::string() : HostReason(host_path, errno);
  }
  if (errno != ENOENT) return HostReason(host_path, errno);
  std::string parent = HostParent(host_path);
  if (::stat(parent.c_str(), &st) != 0) return HostReason(host_path, errno);
  if (!S_ISDIR(st.st_mode)) return HostReason(host_path, ENOTDIR);
  return ::access(parent.c_str(), W_OK | X_OK) == 0 ? std::string() : HostReason(parent, errno);
}

// What stands in the way of using `host_path` as a directory.
std::string WhyNotDirectory(const std::string& host_path) {
  struct stat st;
  if (::stat(host_path.c_str(), &st) != 0) return HostReason(host_path, errno);
  return S_ISDIR(st.st_mode) ? std::string() : HostReason(host_path, ENOTDIR);
}

}  // namespace

std::string PosixDiagnostics::HostPathOf(std::string_view path) {
  // Drop components from the end until the rest names an existing entry, then put them back
  // as they are spelled.
  std::vector<std::string_view> dropped;
  std::string_view head = path;
  PosixFileSystem::Resolved resolved;
  while (fs_.Resolve(head, resolved) != kOk || !resolved.exists) {
    std::size_t cut = head.find_last_of("\\/");
    std::size_t keep = cut == std::string_view::npos ? (head.size() >= 2 && head[1] == ':' ? 2 : 0)
                       : cut == 0 || (cut == 2 && head[1] == ':') ? cut + 1  // keep the root
                                                                  : cut;
    if (keep >= head.size()) return Cp437TextToUtf8(path);
    std::string_view part = head.substr(cut == std::string_view::npos ? keep : cut + 1);
    if (!part.empty()) dropped.push_back(part);
    head = head.substr(0, keep);
  }
  std::string host = resolved.host;
  for (auto part = dropped.rbegin(); part != dropped.rend(); ++part)
    host = JoinHost(host, DosNameToHost(*part));
  return host;
}

std::string PosixDiagnostics::WhyListedUnreadable(std::string_view host_dir,
                                                  std::string_view host_name) {
  std::string host = JoinHost(std::string(host_dir), host_name);
  return IsListedName(host_dir, host_name) ? WhyNotRead(host) : HostReason(host, ENOENT);
}

std::string PosixDiagnostics::WhyUnusable(std::string_view path, Need need) {
  std::string dos = Cp437TextToUtf8(path);
  bool has_drive = path.size() >= 2 && path[1] == ':';
  char letter = UpperText(has_drive ? path.substr(0, 1) : fs_.CurrentDirectory().substr(0, 1))[0];
  const DriveMapping* drive = (letter >= 'A' && letter <= 'Z') ? fs_.Drive(letter) : nullptr;
  if (drive == nullptr) {
    std::string map;
    for (const DriveMapping& mapped : fs_.Drives()) {
      if (!map.empty()) map += ';';
      map += mapped.letter;
      map += '=';
      map += mapped.host_dir;
    }
    return dos + ": drive " + letter + ": is not mapped; add it to KORVAXI_DRIVES (now " + map +
           ")";
  }
  struct stat st;
  if (::stat(drive->host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return dos + ": drive " + letter + ": is mapped to " + drive->host_dir +
           ", which is no directory";
  switch (need) {
    case Need::kReadableFile:
      return WhyNotRead(HostPathOf(path));
    case Need::kWritableFile:
      return WhyNotWrite(HostPathOf(path));
    case Need::kDirectory:
      return WhyNotDirectory(HostPathOf(path));
    case Need::kMappedDrive:
      break;
  }
  return {};
}

}  // namespace korvaxi::platform
