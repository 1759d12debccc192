// Opening, reading, writing and naming files of the host file system.
#include "platform/fs/posix_file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/dos_names.h"
#include "platform/fs/host_errors.h"

namespace korvaxi::platform {
namespace {

DosCode LastError() { return DosCodeFromErrno(errno); }

// The most the kernel is asked to copy in one call.
constexpr std::size_t kKernelCopyChunk = std::size_t{1} << 30;

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Copies the rest of `in` to `out` with the kernel's copy. `finished` stays false where the
// kernel cannot (another file system, no such call); the caller then moves the rest in
// blocks, which also report any real fault.
DosCode CopyInKernel(int in, int out, std::uint64_t& copied, bool& finished) {
  finished = false;
  int flags = ::fcntl(out, F_GETFL);
  if (flags < 0) return kOk;
  // The kernel's copy refuses a target opened for appending; it writes at the end instead.
  bool appending = (flags & O_APPEND) != 0;
  if (appending &&
      (::fcntl(out, F_SETFL, flags & ~O_APPEND) != 0 || ::lseek(out, 0, SEEK_END) < 0)) {
    ::fcntl(out, F_SETFL, flags);
    return kOk;
  }
  DosCode code = kOk;
  for (;;) {
    ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, kKernelCopyChunk, 0);
    if (moved > 0) {
      copied += static_cast<std::uint64_t>(moved);
      continue;
    }
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0 && IsDiskFull(errno)) {
      code = kShortWrite;
      finished = true;
    } else if (moved == 0 && copied > 0) {
      // Some file systems copy nothing rather than refuse; the blocks then make sure.
      finished = true;
    }
    break;
  }
  if (appending) ::fcntl(out, F_SETFL, flags);
  return code;
}

std::string BaseName(const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

}  // namespace

int PosixFileSystem::FileDescriptor(Handle handle) const {
  auto it = files_.find(handle);
  return it == files_.end() ? -1 : it->second;
}

DosCode PosixFileSystem::OpenHost(const std::string& host, int flags, Handle& handle) {
  // Non-blocking, so that a FIFO or a device never holds the program; those are refused.
  int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return LastError();
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle = next_file_++;
  files_.emplace(handle, fd);
  return kOk;
}

DosCode PosixFileSystem::Open(std::string_view path, OpenKind kind, Handle& handle) {
  handle = -1;
  Resolved resolved;
  DosCode code = Resolve(path, resolved);
  if (code != kOk) return code;
  if (resolved.root) return kAccessDenied;
  // FIFOs, devices and sockets are no files to DOS callers; they are not even opened.
  struct stat st;
  if (resolved.exists && ::stat(resolved.host.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISDIR(st.st_mode))
    return kAccessDenied;
  switch (kind) {
    case OpenKind::kRead:
      if (!resolved.exists) return kFileNotFound;
      return OpenHost(resolved.host, O_RDONLY, handle);
    case OpenKind::kCreate:
      return OpenHost(resolved.host, O_WRONLY | O_CREAT | O_TRUNC, handle);
    case OpenKind::kAppend:
      if (!resolved.exists) return kFileNotFound;
      return OpenHost(resolved.host, O_WRONLY | O_APPEND, handle);
  }
  return kAccessDenied;
}

DosCode PosixFileSystem::Read(Handle handle, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  int fd = FileDescriptor(handle);
  if (fd < 0) return kInvalidHandle;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t got = ::read(fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return kOk;
}

DosCode PosixFileSystem::Write(Handle handle, const void* buffer, std::size_t count,
                               std::size_t& done) {
  done = 0;
  int fd = FileDescriptor(handle);
  if (fd < 0) return kInvalidHandle;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t put = ::write(fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A full disk shows as a short write, as DOS reports it.
    if (put < 0 && IsDiskFull(errno)) break;
    if (put < 0) return LastError();
    if (put == 0) break;
    done += static_cast<std::size_t>(put);
  }
  return kOk;
}

DosCode PosixFileSystem::CopyData(Handle from, Handle to, std::uint64_t& copied) {
  copied = 0;
  int in = FileDescriptor(from), out = FileDescriptor(to);
  if (in < 0 || out < 0) return kInvalidHandle;
  bool finished = false;
  DosCode code = CopyInKernel(in, out, copied, finished);
  if (finished) return code;
  std::uint64_t rest = 0;
  code = FileSystem::CopyData(from, to, rest);
  copied += rest;
  return code;
}

DosCode PosixFileSystem::Sync(Handle handle) {
  int fd = FileDescriptor(handle);
  if (fd < 0) return kInvalidHandle;
  if (::fsync(fd) != 0 && errno != EINVAL) return LastError();
  return kOk;
}

DosCode PosixFileSystem::Close(Handle handle) {
  auto it = files_.find(handle);
  if (it == files_.end()) return kInvalidHandle;
  int fd = it->second;
  files_.erase(it);
  if (::close(fd) != 0 && errno != EINTR) return LastError();
  return kOk;
}

DosCode PosixFileSystem::Delete(std::string_view path) {
  Resolved resolved;
  DosCode code = Resolve(path, resolved);
  if (code != kOk) return code;
  if (!resolved.exists) return kFileNotFound;
  struct stat st;
  if (resolved.root || (::lstat(resolved.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
    return kAccessDenied;
  if (::unlink(resolved.host.c_str()) != 0) return LastError();
  return kOk;
}

DosCode PosixFileSystem::ResolveRename(std::string_view from, std::string_view to, Resolved& source,
                                       Resolved& target) {
  DosCode code = Resolve(from, source);
  if (code == kOk && !source.exists) code = kFileNotFound;
  if (code == kOk) code = Resolve(to, target);
  if (code != kOk) return code;
  return source.root || target.root ? kAccessDenied : kOk;
}

DosCode PosixFileSystem::Replace(std::string_view from, std::string_view to) {
  Resolved source, target;
  if (DosCode code = ResolveRename(from, to, source, target)) return code;
  if (::rename(source.host.c_str(), target.host.c_str()) != 0) return LastError();
  return kOk;
}

DosCode PosixFileSystem::SyncDirectory(std::string_view directory) {
  Resolved resolved;
  DosCode code = Resolve(directory, resolved);
  if (code != kOk) return code;
  if (!resolved.exists) return kPathNotFound;
  int fd = ::open(resolved.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  int result = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (result != 0 && error != EINVAL) return DosCodeFromErrno(error);
  return kOk;
}

EntryInfo DescribeHostEntry(std::string_view name, const struct stat* st) {
  EntryInfo info;
  if (st == nullptr) {
    info.attr = AttributesOf(name, false, false, true);
    return info;
  }
  info.regular = S_ISREG(st->st_mode);
  info.attr = AttributesOf(name, S_ISDIR(st->st_mode), info.regular, (st->st_mode & S_IWUSR) != 0);
  info.size = info.regular ? static_cast<std::uint64_t>(st->st_size) : 0;
  return info;
}

DosCode PosixFileSystem::Stat(std::string_view path, EntryInfo& info) {
  Resolved resolved;
  DosCode code = Resolve(path, resolved);
  if (code != kOk) return code;
  if (!resolved.exists) return kFileNotFound;
  struct stat st;
  if (::stat(resolved.host.c_str(), &st) != 0 && ::lstat(resolved.host.c_str(), &st) != 0)
    return LastError();
  std::string host_name = resolved.root ? std::string() : BaseName(resolved.host);
  info = DescribeHostEntry(host_name, &st);
  info.name = HostNameToDos(host_name);
  return kOk;
}

std::unique_ptr<FileSystem> MakeHostFileSystem(HostFileSystemOptions options) {
  return std::make_unique<PosixFileSystem>(std::move(options));
}

}  // namespace korvaxi::platform
