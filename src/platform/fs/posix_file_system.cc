// Opening, reading, writing and naming files of the host file system; an entry of a
// directory held under its lock (posix_locks.cc) is reached through that directory's
// descriptor.
#include "platform/fs/posix_file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/dos_names.h"
#include "platform/fs/host_errors.h"
#include "platform/fs/read_aside.h"
#include "platform/fs/scratch_files.h"

namespace korvaxi::platform {
namespace {

DosCode LastError() { return DosCodeFromErrno(errno); }

// The most the kernel is asked to copy in one call.
constexpr std::size_t kKernelCopyChunk = std::size_t{1} << 30;

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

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
      code = DosCode(kShortWrite, errno);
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

// From this size on a removed file's space is given back aside (`ReleaseAside`).
constexpr off_t kReleaseAsideSize = 16 << 20;

// A descriptor of the file `name` in the directory open at `dir_fd` (whose status `st` is)
// that holds its space past the removal of its last name: for a large plain file with one
// name; -1 for any other.
int HoldForRelease(int dir_fd, const char* name, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < kReleaseAsideSize) return -1;
  int fd = ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat held;
  if (fd >= 0 &&
      (::fstat(fd, &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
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

DosCode PosixFileSystem::OpenHost(int at, const std::string& name, int flags, Handle& handle) {
  // Non-blocking, so that a FIFO or a device never holds the program; those are refused.
  int fd = ::openat(at, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return LastError();
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  // A file written through a second name would change another file as well.
  if ((flags & O_ACCMODE) != O_RDONLY && st.st_nlink > 1) {
    ::close(fd);
    return kSharingViolation;
  }
  if ((flags & O_ACCMODE) != O_RDONLY && (flags & O_APPEND) == 0 && ::ftruncate(fd, 0) != 0) {
    DosCode code = LastError();
    ::close(fd);
    return code;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle = next_file_++;
  files_.emplace(handle, fd);
  return kOk;
}

DosCode PosixFileSystem::CreateHost(const Resolved& at, Handle& handle) {
  // Never through a link at the name: a symbolic link or a second name of another file
  // there is removed and a new file made in its place.
  const char* name = at.name.c_str();
  for (int attempt = 0; attempt < 3; ++attempt) {
    DosCode code = OpenHost(at.dir_fd, at.name, O_WRONLY | O_CREAT | O_NOFOLLOW, handle);
    if (code == kOk) return code;
    struct stat st;
    bool replaceable =
        code == kSharingViolation ||
        (::fstatat(at.dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode));
    if (!replaceable) return code;
    if (::unlinkat(at.dir_fd, name, 0) != 0 && errno != ENOENT) return LastError();
  }
  return kAccessDenied;
}

DosCode PosixFileSystem::CreateNewHost(const Resolved& at, Handle& handle) {
  // A file that another program still holds open would take its later writes: the name is
  // given a file of its own instead. Should another one take the name between the removal
  // and the creation, that one is removed in turn.
  const char* name = at.name.c_str();
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat st;
    if (::fstatat(at.dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
      return kAccessDenied;
    if (::unlinkat(at.dir_fd, name, 0) != 0 && errno != ENOENT) return LastError();
    int fd = ::openat(at.dir_fd, name,
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return LastError();
    handle = next_file_++;
    files_.emplace(handle, fd);
    return kOk;
  }
  return kAccessDenied;
}

DosCode PosixFileSystem::Open(std::string_view path, OpenKind kind, Handle& handle) {
  handle = -1;
  Resolved resolved;
  DosCode code = Resolve(path, resolved);
  if (code != kOk) return code;
  if (resolved.root) return kAccessDenied;
  // FIFOs, devices and sockets are no files to DOS callers; they are not even opened. A
  // link is looked at itself when the file is written or is one of ours, followed when it
  // is read.
  struct stat st;
  bool own = kind != OpenKind::kRead;
  int looked = resolved.exists ? ::fstatat(resolved.dir_fd, resolved.name.c_str(), &st,
                                           own ? AT_SYMLINK_NOFOLLOW : 0)
                               : -1;
  if (looked == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
    return kAccessDenied;
  // A file written finds the space of one removed before it.
  if (kind != OpenKind::kRead && kind != OpenKind::kReadOwn) release_.Wait();
  switch (kind) {
    case OpenKind::kRead:
      if (!resolved.exists) return kFileNotFound;
      return OpenHost(resolved.dir_fd, resolved.name, O_RDONLY, handle);
    case OpenKind::kReadOwn:
      if (!resolved.exists) return kFileNotFound;
      if (looked == 0 && S_ISLNK(st.st_mode)) return kAccessDenied;
      return OpenHost(resolved.dir_fd, resolved.name, O_RDONLY | O_NOFOLLOW, handle);
    case OpenKind::kCreate:
      return CreateHost(resolved, handle);
    case OpenKind::kCreateNew:
      return CreateNewHost(resolved, handle);
    case OpenKind::kAppend:
      if (!resolved.exists) return kFileNotFound;
      // Appending never writes through a link; the caller sees a file it may not change.
      code = OpenHost(resolved.dir_fd, resolved.name, O_WRONLY | O_APPEND | O_NOFOLLOW, handle);
      return code == kSharingViolation || (looked == 0 && S_ISLNK(st.st_mode)) ? kAccessDenied
                                                                               : code;
  }
  return kAccessDenied;
}

DosCode PosixFileSystem::OpenListed(std::string_view host_dir, std::string_view host_name,
                                    Handle& handle) {
  handle = -1;
  if (!IsListedName(host_dir, host_name)) return kFileNotFound;
  std::string host = JoinHost(std::string(host_dir), host_name);
  // As `Open` reads: a link is followed, and what is no plain file is not even opened.
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  return OpenHost(AT_FDCWD, host, O_RDONLY, handle);
}

DosCode PosixFileSystem::Read(Handle handle, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  int fd = FileDescriptor(handle);
  if (fd < 0) return kInvalidHandle;
  return ReadFully(fd, buffer, count, done);
}

DosCode PosixFileSystem::ReadWatched(Handle handle, void* buffer, std::size_t count,
                                     std::size_t& done, ReadWatch& watch) {
  done = 0;
  int fd = FileDescriptor(handle);
  if (fd < 0) return kInvalidHandle;
  std::shared_ptr<AsideReader>& reader = readers_[handle];
  if (!reader) reader = AsideReader::Start(fd);
  // Without a thread to be had the read runs here, as any other read does.
  if (!reader) return ReadFully(fd, buffer, count, done);
  return reader->Read(buffer, count, done, watch);
}

DosCode PosixFileSystem::StampOf(Handle handle, FileStamp& stamp) {
  int fd = FileDescriptor(handle);
  if (fd < 0) return kInvalidHandle;
  struct stat st;
  if (::fstat(fd, &st) != 0) return LastError();
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modified_ns = Nanoseconds(st.st_mtim);
  stamp.changed_ns = Nanoseconds(st.st_ctim);
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.names = static_cast<std::uint64_t>(st.st_nlink);
  return kOk;
}

DosCode PosixFileSystem::Write(Handle handle, const void* buffer, std::size_t count,
                               std::size_t& done) {
  done = 0;
  int fd = FileDescriptor(handle);
  if (fd < 0) return kInvalidHandle;
  release_.Wait();
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t put = ::write(fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A full disk shows as a short write, as DOS reports it; the host's reason goes with it.
    if (put < 0 && IsDiskFull(errno)) return DosCode(kOk, errno);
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
  release_.Wait();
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
  readers_.erase(handle);  // its thread ends by itself, also if its read never does
  if (::close(fd) != 0 && errno != EINTR) return LastError();
  return kOk;
}

DosCode PosixFileSystem::Delete(std::string_view path) {
  Resolved resolved;
  DosCode code = Resolve(path, resolved);
  if (code != kOk) return code;
  if (!resolved.exists) return kFileNotFound;
  struct stat st;
  const char* name = resolved.name.c_str();
  if (resolved.root) return kAccessDenied;
  const bool looked = ::fstatat(resolved.dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (looked && S_ISDIR(st.st_mode)) return kAccessDenied;
  const int held = looked ? HoldForRelease(resolved.dir_fd, name, st) : -1;
  if (::unlinkat(resolved.dir_fd, name, 0) != 0) {
    DosCode failed = LastError();
    if (held >= 0) ::close(held);
    return failed;
  }
  if (held >= 0 && !release_.Take(held)) ::close(held);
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
  if (::renameat(source.dir_fd, source.name.c_str(), target.dir_fd, target.name.c_str()) != 0)
    return LastError();
  return kOk;
}

DosCode PosixFileSystem::OpenDirectory(std::string_view directory, int& fd) {
  Resolved resolved;
  if (DosCode code = Resolve(directory, resolved)) return code;
  if (!resolved.exists) return kPathNotFound;
  fd = ::open(resolved.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? LastError() : kOk;
}

DosCode PosixFileSystem::SyncDirectory(std::string_view directory) {
  // A held directory is the one renamed into, whatever its name leads to by now.
  const HeldDirectory* held = HeldNamed(directory);
  int fd = held != nullptr ? held->fd : -1;
  if (held == nullptr) {
    if (DosCode code = OpenDirectory(directory, fd)) return code;
  }
  int result = ::fsync(fd);
  int error = errno;
  if (held == nullptr) ::close(fd);
  if (result != 0 && error != EINVAL) return DosCodeFromErrno(error);
  return kOk;
}

void PosixFileSystem::RemoveOnSignal(std::string_view path) {
  Resolved resolved;
  if (Resolve(path, resolved) == kOk && !resolved.root)
    AddScratchFileAt(resolved.dir_fd, resolved.name);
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
  info.names = static_cast<std::uint64_t>(st->st_nlink);
  info.device = static_cast<std::uint64_t>(st->st_dev);
  info.inode = static_cast<std::uint64_t>(st->st_ino);
  return info;
}

bool HostStatus(int dir_fd, const char* name, struct stat& st, bool& link) {
  link = false;
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  link = S_ISLNK(st.st_mode);
  if (link) {
    struct stat target;
    if (::fstatat(dir_fd, name, &target, 0) == 0) st = target;
  }
  return true;
}

DosCode PosixFileSystem::Stat(std::string_view path, EntryInfo& info) {
  Resolved resolved;
  DosCode code = Resolve(path, resolved);
  if (code != kOk) return code;
  if (!resolved.exists) return kFileNotFound;
  struct stat st;
  bool link = false;
  if (!HostStatus(resolved.dir_fd, resolved.name.c_str(), st, link)) return LastError();
  std::string host_name = resolved.root ? std::string() : BaseName(resolved.host);
  info = DescribeHostEntry(host_name, &st);
  info.link = link;
  info.name = HostNameToDos(host_name);
  return kOk;
}

DosCode PosixFileSystem::StatListed(std::string_view host_dir, std::string_view host_name,
                                    EntryInfo& info) {
  if (!IsListedName(host_dir, host_name)) return kFileNotFound;
  std::string host = JoinHost(std::string(host_dir), host_name);
  struct stat st;
  bool link = false;
  if (!HostStatus(AT_FDCWD, host.c_str(), st, link)) return LastError();
  info = DescribeHostEntry(host_name, &st);
  info.link = link;
  info.name = HostNameToDos(std::string(host_name));
  return kOk;
}

std::unique_ptr<Host> MakeHostFileSystem(HostFileSystemOptions options) {
  return std::make_unique<PosixFileSystem>(std::move(options));
}

}  // namespace korvaxi::platform
