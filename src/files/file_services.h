// File services: the one door of config, encode, select and run to the host's files. Long-name
// aware opening (file_reader.h, file_writer.h), directory searches, path and name helpers.
// Every operation returns its own result: a DOS code, or a small value that carries one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file_system.h"
#include "text/short_text.h"

namespace korvaxi {

using platform::DosCode;

/// The host's file system as the rooms above see it. It keeps no results of its own; the
/// host itself stays private to the file services (files/host_access.h).
class FileServices {
 public:
  explicit FileServices(platform::FileSystem& fs) : fs_(fs) {}
  FileServices(const FileServices&) = delete;
  FileServices& operator=(const FileServices&) = delete;

  /// The current drive and directory, such as C:\XP (a root is C:\).
  std::string CurrentDirectory() { return fs_.CurrentDirectory(); }
  /// The program file's full DOS path.
  std::string ProgramFile() { return fs_.ProgramFile(); }
  /// Whether the letter is a mapped drive.
  bool DriveExists(char drive) { return fs_.DriveExists(drive); }
  /// Status of one entry: attributes, size, whether it is a plain file.
  DosCode Status(std::string_view path, platform::EntryInfo& info) { return fs_.Stat(path, info); }
  DosCode Delete(std::string_view path) { return fs_.Delete(path); }
  /// Gives `from` the name `to`, replacing an existing `to` in one step.
  DosCode Replace(std::string_view from, std::string_view to) { return fs_.Replace(from, to); }
  /// Makes the entries of a directory durable (after a rename into it).
  DosCode SyncDirectory(std::string_view directory) { return fs_.SyncDirectory(directory); }
  /// Why `path` cannot serve as `need`, in host terms for the user; empty when it can.
  std::string WhyUnusable(std::string_view path, platform::Need need) {
    return fs_.WhyUnusable(path, need);
  }
  /// The host path that `path` leads to, for messages to the user.
  std::string HostPathOf(std::string_view path) { return fs_.HostPathOf(path); }
  /// Takes the lock of `directory` for the rest of the run; 32 when another run holds it.
  DosCode LockDirectory(std::string_view directory) { return fs_.LockDirectory(directory); }
  /// Marks the work file `path` to be removed should a signal end the program.
  void RemoveOnSignal(std::string_view path) { fs_.RemoveOnSignal(path); }

 private:
  friend struct HostAccess;
  platform::FileSystem& fs_;
};

// ---- Long names and 8.3 names ----

/// Whether the drive `letter` offers long names.
bool DriveHasLongNames(FileServices& files, char letter);
/// The full drive-and-directory path of `name`, keeping the caller's letter case where it can.
std::string FullPath(FileServices& files, std::string_view name);
/// Turns a file name (without directory) into a valid 8.3 name, in place.
void MakeShortName(std::string& name);
/// Removes / * ? " < > and every colon past the drive's from `path`, in place.
void StripInvalidChars(std::string& path);

// ---- Directory search ----

/// The state of one directory search, owned by the caller.
struct LongSearchRec {
  std::uint32_t Attributes = 0;        ///< attribute byte of the found entry, zero-extended
  std::uint64_t Size = 0;              ///< size of the found entry
  std::string FoundName;               ///< long name, or the 8.3 name on a drive without long names
  std::string HostDirectory;           ///< where the host found the entry, for opening it
  std::string HostName;                ///< the entry's own name there, as the host spells it
  platform::Handle SearchHandle = -1;  ///< the host's search, in either branch
  bool LongSearchOpen = false;         ///< the search runs under long names
  std::uint8_t required = 0;           ///< attribute bits a long-name match must have
};

/// Starts a search for `path` (directory and wildcard name) and takes the first match; the
/// result (`DosResult`) is 0 when the record holds an entry.
DosCode FindFirstLong(FileServices& files, std::string_view path, std::uint16_t mask,
                      LongSearchRec& search);
/// The next match; 18 when there is none.
DosCode FindNextLong(FileServices& files, LongSearchRec& search);
/// Ends a search and releases what the host holds for it.
void FindCloseLong(FileServices& files, LongSearchRec& search);
/// True when `path` (with or without a trailing backslash) names an existing directory.
bool DirectoryExists(FileServices& files, std::string_view path);
/// Every entry that a search under 8.3 names finds for `pattern`, of every kind.
std::vector<platform::EntryInfo> FindEntries(FileServices& files, std::string_view pattern);

// ---- Path and name helpers ----
// Each result is cut to `capacity`; the defaults are the program's own limits.

/// `path` with one trailing backslash.
std::string AddBackslash(std::string_view path, std::size_t capacity = kUnlimited);
/// `path` without a trailing backslash; a text of three characters stays as it is.
std::string RemoveBackslash(std::string_view path);
/// The text up to and including the last backslash; empty without one.
std::string DirectoryPart(std::string_view path);
/// The text after the last backslash.
std::string NamePart(std::string_view path, std::size_t capacity = kUnlimited);
/// The text after the last dot; empty without a dot.
std::string ExtensionPart(std::string_view name, std::size_t capacity = kUnlimited);

}  // namespace korvaxi
