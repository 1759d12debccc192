// What the process owes other runs and itself beyond its files: the directory locks by which
// runs take turns, and the work files that a signal ending the program must not leave.
#pragma once

#include <string>
#include <string_view>

#include "platform/fs/file_system.h"

namespace korvaxi::platform {

/// Who holds a directory's lock, as far as the host can tell.
struct LockHolder {
  int pid = 0;                ///< the process; 0 when it is not known
  std::string program;        ///< its name, as the host tells it
  bool same_program = false;  ///< a run of this very program file (another run, or this one)
};

/// Locks and work files, for the run's steps that must not meet another run's.
class ProcessDuties {
 public:
  virtual ~ProcessDuties() = default;

  /// Takes the lock of `directory` for as long as this host object lives (the host gives it
  /// back when the process ends, however it ends); 32 when another run holds it.
  virtual DosCode LockDirectory(std::string_view directory) = 0;
  /// Waits for the lock of `directory`, as long as the host's limit allows, and holds it
  /// until `UnlockDirectory(lock)`, so that runs which write into one directory take turns;
  /// the directory is held all that time (`DirectoryReplaced`).
  /// A directory whose lock this host object holds already, under any name, is not waited
  /// for. 32 when another run held it all that time.
  virtual DosCode WaitForDirectoryLock(std::string_view directory, Handle& lock) = 0;
  /// Gives back a lock that `WaitForDirectoryLock` took.
  virtual void UnlockDirectory(Handle lock) = 0;
  /// Whether the name by which `lock` was taken now leads to another directory than the one
  /// locked, or to none. Until it is given back, the locked directory is held as it was: the
  /// entries of that name are made, read, renamed and removed in it, never in a directory
  /// put in its place meanwhile. No host that cannot tell says so.
  virtual bool DirectoryReplaced(Handle lock) {
    (void)lock;
    return false;
  }
  /// Who holds the lock of `directory`, for the words to the user; none known by default.
  virtual LockHolder HolderOfLock(std::string_view directory) {
    (void)directory;
    return {};
  }
  /// Marks the work file `path` to be removed should a signal end the program.
  virtual void RemoveOnSignal(std::string_view path) = 0;
};

}  // namespace korvaxi::platform
