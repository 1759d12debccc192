// The directory locks of the host file system, and the directories held open under them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/host_errors.h"
#include "platform/fs/lock_holder.h"
#include "platform/fs/posix_file_system.h"
#include "platform/fs/scratch_files.h"

namespace korvaxi::platform {
namespace {

DosCode LastError() { return DosCodeFromErrno(errno); }

bool SameDirectory(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the lock of the open directory `fd`, trying again for `wait_ms`; 32 when another
// holder kept it all that time.
DosCode WaitForLockOn(int fd, int wait_ms) {
  struct timespec start, now;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return kOk;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LastError();
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long long waited_ms =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited_ms >= wait_ms) return kSharingViolation;
    struct timespec pause = {0, 20 * 1000000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

DosCode PosixFileSystem::LockDirectory(std::string_view directory) {
  int fd = -1;
  if (DosCode code = OpenDirectory(directory, fd)) return code;
  // A lock on the open directory: the kernel drops it with the process, even after SIGKILL,
  // so no lock is ever left behind.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    DosCode code = errno == EWOULDBLOCK ? kSharingViolation : LastError();
    ::close(fd);
    return code;
  }
  locks_.push_back(fd);
  return kOk;
}

bool PosixFileSystem::HoldsLockOn(int fd) const {
  struct stat st, held;
  if (::fstat(fd, &st) != 0) return false;
  auto same = [&](int other) { return ::fstat(other, &held) == 0 && SameDirectory(held, st); };
  for (int other : locks_)
    if (same(other)) return true;
  for (const auto& [handle, other] : held_locks_)
    if (same(other.fd)) return true;
  return false;
}

DosCode PosixFileSystem::WaitForDirectoryLock(std::string_view directory, Handle& lock) {
  lock = -1;
  HeldDirectory held;
  held.path = directory;
  Resolved resolved;
  DosComponents split;
  if (DosCode code = Resolve(directory, resolved)) return code;
  if (DosCode code = SplitDosPath(directory, split)) return code;
  held.key = DirectoryKey(split.drive->letter, split.parts, split.parts.size());
  held.host = resolved.host;
  if (DosCode code = OpenDirectory(directory, held.fd)) return code;
  // The lock is this file system's already (the import directory is the temporary
  // directory): a second one on another descriptor would wait for itself. The directory is
  // held open all the same.
  held.own_lock = !HoldsLockOn(held.fd);
  if (held.own_lock) {
    if (DosCode code = WaitForLockOn(held.fd, lock_wait_ms_)) {
      ::close(held.fd);
      return code;
    }
  }
  lock = next_file_++;
  held_locks_.emplace(lock, std::move(held));
  return kOk;
}

void PosixFileSystem::UnlockDirectory(Handle lock) {
  auto it = held_locks_.find(lock);
  if (it == held_locks_.end()) return;
  // A signal no longer removes anything in it: its descriptor number may soon be another's.
  ForgetScratchFilesIn(it->second.fd);
  ::close(it->second.fd);  // closing the locking descriptor gives the lock back
  held_locks_.erase(it);
}

bool PosixFileSystem::DirectoryReplaced(Handle lock) {
  auto it = held_locks_.find(lock);
  if (it == held_locks_.end()) return false;
  const HeldDirectory& held = it->second;
  // The name as any path is followed, links and all: the directory that XP finds there now.
  Resolved now;
  struct stat there, locked;
  return Resolve(held.path, now) != kOk || !now.exists || ::stat(now.host.c_str(), &there) != 0 ||
         ::fstat(held.fd, &locked) != 0 || !SameDirectory(there, locked);
}

const PosixFileSystem::HeldDirectory* PosixFileSystem::HeldNamed(std::string_view directory) {
  DosComponents split;
  if (held_locks_.empty() || SplitDosPath(directory, split) != kOk) return nullptr;
  std::string key = DirectoryKey(split.drive->letter, split.parts, split.parts.size());
  for (const auto& [handle, held] : held_locks_)
    if (held.key == key) return &held;
  return nullptr;
}

LockHolder PosixFileSystem::HolderOfLock(std::string_view directory) {
  Resolved resolved;
  if (Resolve(directory, resolved) != kOk || !resolved.exists) return {};
  return FindLockHolder(resolved.host);
}

}  // namespace korvaxi::platform
