// File services: the one door of config, encode, select and run to the host's files. This
// header brings the whole door: the services themselves, long-name aware opening
// (long_files.h, file_reader.h, file_writer.h), directory searches (search.h) and the path
// and name helpers (paths.h). Every operation returns its own result: a DOS code, or a small
// value that carries one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/long_files.h"
#include "files/paths.h"
#include "files/search.h"
#include "platform/fs/host.h"
#include "platform/fs/host_errors.h"

namespace korvaxi {

using platform::DosCode;

/// The host's file system as the rooms above see it. It keeps no results of its own; the
/// host itself stays private to the file services (files/host_access.h).
class FileServices {
 public:
  FileServices(platform::FileSystem& fs, platform::HostDiagnostics& diagnostics,
               platform::ProcessDuties& duties)
      : fs_(fs), diagnostics_(diagnostics), duties_(duties) {}
  /// The services over a host that serves as all three seams.
  explicit FileServices(platform::Host& host) : FileServices(host, host, host) {}
  FileServices(const FileServices&) = delete;
  FileServices& operator=(const FileServices&) = delete;

  /// The current drive and directory, such as C:\XP (a root is C:\).
  std::string CurrentDirectory() { return fs_.CurrentDirectory(); }
  /// The program file's full DOS path.
  std::string ProgramFile() { return fs_.ProgramFile(); }
  /// The DOS path that the absolute host path `host_path` has on the drives mapped; empty
  /// when none holds it.
  std::string DosPathOfHost(std::string_view host_path) { return fs_.DosPathOfHost(host_path); }
  /// The host paths of the system's tables of content types, in the order they count.
  std::vector<std::string> TypeTables() { return fs_.TypeTables(); }
  /// Whether the letter is a mapped drive.
  bool DriveExists(char drive) { return fs_.DriveExists(drive); }
  /// Status of one entry: attributes, size, whether it is a plain file.
  DosCode Status(std::string_view path, platform::EntryInfo& info) { return fs_.Stat(path, info); }
  /// The same of the very entry a listing showed (`HostListing::HostDirectory`, `HostName`).
  DosCode StatusListed(std::string_view host_dir, std::string_view host_name,
                       platform::EntryInfo& info) {
    return fs_.StatListed(host_dir, host_name, info);
  }
  DosCode Delete(std::string_view path) { return fs_.Delete(path); }
  /// Gives `from` the name `to`, replacing an existing `to` in one step.
  DosCode Replace(std::string_view from, std::string_view to) { return fs_.Replace(from, to); }
  /// Makes the entries of a directory durable (after a rename into it).
  DosCode SyncDirectory(std::string_view directory) { return fs_.SyncDirectory(directory); }
  /// Why `path` cannot serve as `need`, in host terms for the user; empty when it can.
  std::string WhyUnusable(std::string_view path, platform::Need need) {
    return diagnostics_.WhyUnusable(path, need);
  }
  /// Why a file that a listing showed (`HostListing::HostDirectory`, `HostName`) cannot be
  /// read, in host terms for the user; empty when it can.
  std::string WhyListedUnreadable(std::string_view host_dir, std::string_view host_name) {
    return diagnostics_.WhyListedUnreadable(host_dir, host_name);
  }
  /// The host's own words for the cause that the failure `code` carries from the call that
  /// failed ("No space left on device"); empty when it carries none.
  std::string CauseOf(DosCode code) { return platform::HostErrorText(code); }
  /// The host path that `path` leads to, for messages to the user.
  std::string HostPathOf(std::string_view path) { return diagnostics_.HostPathOf(path); }
  /// Takes the lock of `directory` for the rest of the run; 32 when another run holds it.
  DosCode LockDirectory(std::string_view directory) { return duties_.LockDirectory(directory); }
  /// Waits for the lock of `directory` and holds it until `UnlockDirectory`; 32 when
  /// another run held it all the time the host waits.
  DosCode WaitForDirectoryLock(std::string_view directory, platform::Handle& lock) {
    return duties_.WaitForDirectoryLock(directory, lock);
  }
  void UnlockDirectory(platform::Handle lock) { duties_.UnlockDirectory(lock); }
  /// Whether the name of the directory locked by `lock` now leads to another one, or to
  /// none: the directory that was locked is still the one its entries are used in.
  bool DirectoryReplaced(platform::Handle lock) { return duties_.DirectoryReplaced(lock); }
  /// Who holds the lock of `directory`, as far as the host can tell.
  platform::LockHolder HolderOfLock(std::string_view directory) {
    return duties_.HolderOfLock(directory);
  }
  /// Marks the work file `path` to be removed should a signal end the program.
  void RemoveOnSignal(std::string_view path) { duties_.RemoveOnSignal(path); }

 private:
  friend struct HostAccess;
  platform::FileSystem& fs_;
  platform::HostDiagnostics& diagnostics_;
  platform::ProcessDuties& duties_;
};

}  // namespace korvaxi
