// The host's own file system under a drive map, spoken in DOS paths and DOS codes. Its
// members are written in four files: posix_file_system.cc (files, renames, status),
// posix_locks.cc (the directory locks and the directories held open under them),
// posix_resolve.cc (DOS paths to host paths and back) and posix_search.cc (the start of a
// search or a listing); its running searches (posix_search.h) and its diagnostics
// (posix_describe.h) are classes of their own.
#pragma once

#include <fcntl.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/host.h"
#include "platform/fs/host_file_system.h"
#include "platform/fs/posix_describe.h"
#include "platform/fs/posix_resolve.h"
#include "platform/fs/posix_search.h"
#include "platform/fs/read_aside.h"
#include "platform/fs/release_aside.h"

struct stat;

namespace korvaxi::platform {

/// The host over the POSIX calls of this machine: its files, diagnostics and duties.
class PosixFileSystem final : public Host {
 public:
  /// Takes the drive map (empty: C: is /), the program file and the current directory.
  explicit PosixFileSystem(HostFileSystemOptions options);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  DosCode Open(std::string_view path, OpenKind kind, Handle& handle) override;
  DosCode OpenListed(std::string_view host_dir, std::string_view host_name,
                     Handle& handle) override;
  DosCode Read(Handle handle, void* buffer, std::size_t count, std::size_t& done) override;
  DosCode ReadWatched(Handle handle, void* buffer, std::size_t count, std::size_t& done,
                      ReadWatch& watch) override;
  DosCode StampOf(Handle handle, FileStamp& stamp) override;
  DosCode Write(Handle handle, const void* buffer, std::size_t count, std::size_t& done) override;
  DosCode CopyData(Handle from, Handle to, std::uint64_t& copied) override;
  DosCode Sync(Handle handle) override;
  DosCode Close(Handle handle) override;
  DosCode Delete(std::string_view path) override;
  DosCode Replace(std::string_view from, std::string_view to) override;
  DosCode SyncDirectory(std::string_view directory) override;
  DosCode LockDirectory(std::string_view directory) override;
  DosCode WaitForDirectoryLock(std::string_view directory, Handle& lock) override;
  void UnlockDirectory(Handle lock) override;
  bool DirectoryReplaced(Handle lock) override;
  LockHolder HolderOfLock(std::string_view directory) override;
  void RemoveOnSignal(std::string_view path) override;
  DosCode Stat(std::string_view path, EntryInfo& info) override;
  DosCode StatListed(std::string_view host_dir, std::string_view host_name,
                     EntryInfo& info) override;
  DosCode FindFirst(std::string_view pattern, std::uint8_t allowed, bool long_names, Handle& search,
                    EntryInfo& entry) override;
  DosCode ListEntries(std::string_view pattern, bool long_names, HostListing& listing) override;
  DosCode ListListedEntries(std::string_view host_dir, std::string_view host_name, bool long_names,
                            HostListing& listing) override;
  DosCode FindNext(Handle search, EntryInfo& entry) override;
  void FindClose(Handle search) override;
  bool HasLongNames(char drive) override;
  bool DriveExists(char drive) override;
  std::string CurrentDirectory() override;
  std::string ProgramFile() override;
  std::string DosPathOfHost(std::string_view host_path) override {
    return DosPathOf(std::string(host_path));
  }
  std::vector<std::string> TypeTables() override { return type_tables_; }
  std::string WhyUnusable(std::string_view path, Need need) override {
    return diagnostics_.WhyUnusable(path, need);
  }
  std::string HostPathOf(std::string_view path) override { return diagnostics_.HostPathOf(path); }
  std::string WhyListedUnreadable(std::string_view host_dir, std::string_view host_name) override {
    return diagnostics_.WhyListedUnreadable(host_dir, host_name);
  }

  /// The drive of `letter`; null for an unmapped one.
  const DriveMapping* Drive(char letter) const;
  /// The drive map, in the order it was given.
  const std::vector<DriveMapping>& Drives() const { return drives_; }

  /// Where a DOS path leads on the host.
  struct Resolved {
    std::string host;     ///< host path of the entry (or of the entry to create)
    bool exists = false;  ///< whether the last component names an existing entry
    bool root = false;    ///< whether the path is the drive's root
    /// Where the calls on the entry (`openat`, `fstatat`, `unlinkat`, `renameat`) find it:
    /// `name` in the open directory `dir_fd`; for an entry of a directory held under its
    /// lock that directory's descriptor and the entry's own name, otherwise `AT_FDCWD` and
    /// `host`.
    int dir_fd = AT_FDCWD;
    std::string name;
  };
  /// Resolves `path`: exact names first, then without regard to case, then 8.3 aliases.
  DosCode Resolve(std::string_view path, Resolved& resolved);
  /// Resolves both names of a replacing rename; the source must exist and neither be a drive root.
  DosCode ResolveRename(std::string_view from, std::string_view to, Resolved& source,
                        Resolved& target);
  /// The DOS path of an absolute host path, under the drive that holds it; empty if none.
  std::string DosPathOf(const std::string& host_path) const;
  /// Opens the existing directory `directory` into `fd` for syncing or locking.
  DosCode OpenDirectory(std::string_view directory, int& fd);

 private:
  /// A DOS path made whole: the path from its drive's root, its drive, and its components
  /// (views into `full`; the struct is not to be copied).
  struct DosComponents {
    std::string full;
    const DriveMapping* drive = nullptr;
    std::vector<std::string_view> parts;
  };
  /// A directory locked by `WaitForDirectoryLock` and held open until it is unlocked: the
  /// entries of its DOS path are created, read, renamed and removed in it through `fd`,
  /// should its name come to stand for another directory meanwhile.
  struct HeldDirectory {
    int fd = -1;
    bool own_lock = false;  ///< whether `fd` carries the lock (false: `locks_` holds it)
    std::string path;       ///< its DOS path, as it was locked
    std::string key;        ///< that path as `DirectoryKey` spells it
    std::string host;       ///< its host path at the time, for the words to the user
  };
  DosCode SplitDosPath(std::string_view path, DosComponents& split);
  /// The held directory whose entry `parts` names; null when there is none.
  const HeldDirectory* HeldParentOf(char letter, const std::vector<std::string_view>& parts) const;
  /// The held directory that `directory` names itself; null when there is none.
  const HeldDirectory* HeldNamed(std::string_view directory);
  DosCode ResolveInHeld(const HeldDirectory& held, std::string_view part, Resolved& resolved);
  /// Finds `component` in `dir`, as reached from the open directory `at` (`AT_FDCWD`: as a path).
  bool FindEntry(int at, const std::string& dir, std::string_view component,
                 std::string& host_name);
  /// The directory that a search for `pattern` reads, and the wildcard name it matches.
  DosCode SearchedDirectory(std::string_view pattern, Resolved& dir, std::string_view& name_part);
  /// Opens `name` in the open directory `at` (`AT_FDCWD`: a host path) as a plain file.
  DosCode OpenHost(int at, const std::string& name, int flags, Handle& handle);
  /// Creates or empties the file `at` leads to, never through a link at its name.
  DosCode CreateHost(const Resolved& at, Handle& handle);
  /// Creates the file `at` leads to anew: what stands there is removed, then the file is
  /// made exclusively.
  DosCode CreateNewHost(const Resolved& at, Handle& handle);
  /// Whether this file system holds a lock on the directory open at `fd`.
  bool HoldsLockOn(int fd) const;
  int FileDescriptor(Handle handle) const;

  std::vector<DriveMapping> drives_;
  std::vector<std::string> resolved_dirs_;  ///< each drive's host directory, links resolved
  std::string program_file_;
  std::string current_directory_;
  std::vector<std::string> type_tables_;
  std::map<Handle, int> files_;
  std::map<Handle, std::shared_ptr<AsideReader>> readers_;  ///< of the files read watched
  PosixSearches searches_;
  std::vector<int> locks_;                      ///< descriptors of the locked directories
  std::map<Handle, HeldDirectory> held_locks_;  ///< the locks taken by `WaitForDirectoryLock`
  int lock_wait_ms_ = 0;
  Handle next_file_ = 5;
  PosixDiagnostics diagnostics_{*this};
  ReleaseAside release_;  ///< the space of a large file just removed; writes wait for it
};

/// Attributes, size and kind of the host entry named `name` from its status `st`; an entry
/// without a status (`st` null, such as a dangling link) counts as a system entry.
EntryInfo DescribeHostEntry(std::string_view name, const struct stat* st);
/// The status of `name` in the directory `dir_fd` (`AT_FDCWD` for a full path) in `st`,
/// following a link; a dangling link keeps the link's own status. `link` tells whether `name`
/// itself is a link; false when `name` has no status at all (errno says why).
bool HostStatus(int dir_fd, const char* name, struct stat& st, bool& link);
/// The DOS directory that the first `count` of `parts` name on drive `letter`, spelled so that
/// two spellings of one directory (letter case, "." and "..") come out alike.
std::string DirectoryKey(char letter, const std::vector<std::string_view>& parts,
                         std::size_t count);

}  // namespace korvaxi::platform
