// The drive map from KORVAXI_DRIVES and the other options of a real run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvaxi::platform {

/// One drive of the drive map: a letter tied to a host directory.
struct DriveMapping {
  char letter = 'C';       ///< A to Z
  std::string host_dir;    ///< absolute host directory
  bool long_names = true;  ///< false for a drive marked ",8.3"
};

/// Reads a KORVAXI_DRIVES value ("C=/;D=/media/stick;A=/srv/floppy,8.3"); false when it is
/// malformed.
bool ParseDriveMap(std::string_view text, std::vector<DriveMapping>& drives);

/// What the host file system is made with.
struct HostFileSystemOptions {
  std::vector<DriveMapping> drives;  ///< empty: C: is /
  std::string program_file;          ///< host path of the program file, absolute
  std::string current_directory;     ///< host directory; empty: the process's own
  /// How long `WaitForDirectoryLock` waits for a lock that another run holds.
  int lock_wait_ms = 120000;
  /// The host paths of the tables of content types (`FileSystem::TypeTables`).
  std::vector<std::string> type_tables{};
};

/// The tables of content types: the host paths of KORVAXI_MIME_TYPES (`list`, separated by
/// `:`; empty: none), or without it /etc/mime.types and then `home`/.mime.types.
std::vector<std::string> TypeTablesFrom(const char* list, const char* home);

/// The options of a real run: KORVAXI_DRIVES, the program file from `argv0`, the process's
/// current directory, the tables of content types (`TypeTablesFrom`). A malformed
/// KORVAXI_DRIVES is replaced by the default, and `drive_map_problem` says why, as one line for
/// standard error without the program's name (it is left empty otherwise); nothing is written here,
/// since a line written before the screen is drawn may be lost with it.
HostFileSystemOptions HostOptionsFromEnvironment(const char* argv0, std::string& drive_map_problem);

}  // namespace korvaxi::platform
