// The host's own file system under a drive map, spoken in DOS paths and DOS codes. Its
// members are written in four files: posix_file_system.cc (files, renames, status, the lock),
// posix_resolve.cc (DOS paths to host paths and back), posix_search.cc (searches) and
// posix_describe.cc (why a path cannot be used).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/host.h"
#include "platform/fs/host_file_system.h"
#include "platform/fs/posix_resolve.h"
#include "platform/fs/read_aside.h"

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
  void RemoveOnSignal(std::string_view path) override;
  DosCode Stat(std::string_view path, EntryInfo& info) override;
  DosCode FindFirst(std::string_view pattern, std::uint8_t allowed, bool long_names, Handle& search,
                    EntryInfo& entry) override;
  DosCode FindFirstListed(std::string_view host_dir, std::string_view host_name,
                          std::uint8_t allowed, bool long_names, Handle& search,
                          EntryInfo& entry) override;
  DosCode FindNext(Handle search, EntryInfo& entry) override;
  void FindClose(Handle search) override;
  bool HasLongNames(char drive) override;
  bool DriveExists(char drive) override;
  std::string CurrentDirectory() override;
  std::string ProgramFile() override;
  std::string WhyUnusable(std::string_view path, Need need) override;
  std::string HostPathOf(std::string_view path) override;
  std::string WhyListedUnreadable(std::string_view host_dir, std::string_view host_name) override;

  /// Where a DOS path leads on the host.
  struct Resolved {
    std::string host;     ///< host path of the entry (or of the entry to create)
    bool exists = false;  ///< whether the last component names an existing entry
    bool root = false;    ///< whether the path is the drive's root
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
  struct Candidate {
    std::string host_name;   ///< the name in the listed directory; "." for . and ..
    std::string shown_name;  ///< long name or 8.3 form, as the search was asked
  };
  struct Search {
    std::vector<Candidate> candidates;  ///< the entries whose names match, in order
    std::size_t next = 0;
    std::uint8_t allowed = 0;
    std::string host_dir;  ///< the listed directory as the host spells it
    int dir_fd = -1;       ///< the listed directory, open until the search is closed
  };

  /// The search of the host directory `dir_host` (a drive's root when `root`) for the DOS
  /// wildcard name `name_part`, as `FindFirst` describes it.
  DosCode StartSearch(const std::string& dir_host, bool root, std::string_view name_part,
                      std::uint8_t allowed, bool long_names, Handle& search, EntryInfo& entry);
  /// Takes the next candidate whose attributes are allowed; false when none is left.
  bool NextMatch(Search& state, EntryInfo& entry);

  const DriveMapping* Drive(char letter) const;
  bool FindEntry(const std::string& dir, std::string_view component, std::string& host_name);
  DosCode OpenHost(const std::string& host, int flags, Handle& handle);
  /// Creates or empties the file at `host`, never through a link at its name.
  DosCode CreateHost(const std::string& host, Handle& handle);
  /// Creates the file at `host` anew: what stands there is removed, then the file is made
  /// exclusively.
  DosCode CreateNewHost(const std::string& host, Handle& handle);
  /// Whether this file system holds a lock on the directory open at `fd`.
  bool HoldsLockOn(int fd) const;
  int FileDescriptor(Handle handle) const;

  std::vector<DriveMapping> drives_;
  std::vector<std::string> resolved_dirs_;  ///< each drive's host directory, links resolved
  std::string program_file_;
  std::string current_directory_;
  std::map<Handle, int> files_;
  std::map<Handle, std::shared_ptr<AsideReader>> readers_;  ///< of the files read watched
  std::map<Handle, Search> searches_;
  std::vector<int> locks_;            ///< descriptors of the locked directories
  std::map<Handle, int> held_locks_;  ///< the locks taken by `WaitForDirectoryLock`; -1: shared
  int lock_wait_ms_ = 0;
  Handle next_file_ = 5;
  Handle next_search_ = 1;
};

/// Attributes, size and kind of the host entry named `name` from its status `st`; an entry
/// without a status (`st` null, such as a dangling link) counts as a system entry.
EntryInfo DescribeHostEntry(std::string_view name, const struct stat* st);
/// The status of `name` in the directory `dir_fd` (`AT_FDCWD` for a full path) in `st`,
/// following a link; a dangling link keeps the link's own status. `link` tells whether `name`
/// itself is a link; false when `name` has no status at all (errno says why).
bool HostStatus(int dir_fd, const char* name, struct stat& st, bool& link);

}  // namespace korvaxi::platform
