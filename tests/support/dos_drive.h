// A real temporary directory as drive C: of the host file system, with the program file
// C:\KORVAXI.EXE in it, for tests that go through the real file services.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/host_file_system.h"
#include "support/temp_dir.h"

namespace korvaxi::testing {

class DosDrive {
 public:
  /// Drive C: is the temporary directory; `extra` adds further drives (such as D: for /dev);
  /// `type_tables` are the host's tables of content types (none: the machine's are not read).
  explicit DosDrive(std::vector<platform::DriveMapping> extra = {},
                    std::vector<std::string> type_tables = {}) {
    std::vector<platform::DriveMapping> drives = {{'C', dir_.path().string(), true}};
    drives.insert(drives.end(), extra.begin(), extra.end());
    fs_ = platform::MakeHostFileSystem({.drives = drives,
                                        .program_file = (dir_.path() / "KORVAXI.EXE").string(),
                                        .current_directory = dir_.path().string(),
                                        .type_tables = std::move(type_tables)});
  }

  const ScopedTempDir& dir() const { return dir_; }
  platform::Host& fs() { return *fs_; }
  /// The host path of `relative` (slashes) below the drive's directory.
  std::filesystem::path Host(std::string_view relative) const { return dir_.path() / relative; }
  /// The DOS path of `relative` (slashes): C:\ and the same components.
  static std::string Dos(std::string_view relative) {
    std::string path = "C:\\" + std::string(relative);
    for (char& ch : path) {
      if (ch == '/') ch = '\\';
    }
    return path;
  }

 private:
  ScopedTempDir dir_;
  std::unique_ptr<platform::Host> fs_;
};

}  // namespace korvaxi::testing
