// A file system that passes every call to another one and fails on demand: opens of chosen
// paths, reads after a number of bytes, writes beyond a disk-full limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace korvaxi::testing {

class FaultyFileSystem : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  /// Opens of a path containing this text fail with `open_code`; empty: none fail.
  std::string fail_open_containing;
  platform::DosCode open_code = platform::kNotReady;
  /// Reads of a file fail with `read_code` once this many bytes were read from it.
  std::size_t read_limit = SIZE_MAX;
  platform::DosCode read_code = platform::kGeneralFailure;
  /// Writes stop short (disk full) once this many bytes were written in all.
  std::size_t disk_room = SIZE_MAX;
  std::size_t bytes_written = 0;

  platform::DosCode Open(std::string_view path, platform::OpenKind kind,
                         platform::Handle& handle) override {
    if (!fail_open_containing.empty() &&
        path.find(fail_open_containing) != std::string_view::npos) {
      return open_code;
    }
    platform::DosCode code = inner_.Open(path, kind, handle);
    if (code == platform::kOk) read_so_far_[handle] = 0;
    return code;
  }
  platform::DosCode Read(platform::Handle handle, void* buffer, std::size_t count,
                         std::size_t& done) override {
    std::size_t& so_far = read_so_far_[handle];
    if (so_far >= read_limit) {
      done = 0;
      return read_code;
    }
    if (count > read_limit - so_far) count = read_limit - so_far;
    platform::DosCode code = inner_.Read(handle, buffer, count, done);
    so_far += done;
    return code;
  }
  platform::DosCode Write(platform::Handle handle, const void* buffer, std::size_t count,
                          std::size_t& done) override {
    std::size_t room = disk_room > bytes_written ? disk_room - bytes_written : 0;
    platform::DosCode code = inner_.Write(handle, buffer, count < room ? count : room, done);
    bytes_written += done;
    return code;
  }
  platform::DosCode Sync(platform::Handle handle) override { return inner_.Sync(handle); }
  platform::DosCode Close(platform::Handle handle) override {
    read_so_far_.erase(handle);
    return inner_.Close(handle);
  }
  platform::DosCode Delete(std::string_view path) override { return inner_.Delete(path); }
  platform::DosCode Rename(std::string_view from, std::string_view to) override {
    return inner_.Rename(from, to);
  }
  platform::DosCode Replace(std::string_view from, std::string_view to) override {
    return inner_.Replace(from, to);
  }
  platform::DosCode SyncDirectory(std::string_view directory) override {
    return inner_.SyncDirectory(directory);
  }
  platform::DosCode Stat(std::string_view path, platform::EntryInfo& info) override {
    return inner_.Stat(path, info);
  }
  platform::DosCode FindFirst(std::string_view pattern, std::uint8_t allowed, bool long_names,
                              platform::Handle& search, platform::EntryInfo& entry) override {
    return inner_.FindFirst(pattern, allowed, long_names, search, entry);
  }
  platform::DosCode FindNext(platform::Handle search, platform::EntryInfo& entry) override {
    return inner_.FindNext(search, entry);
  }
  void FindClose(platform::Handle search) override { inner_.FindClose(search); }
  bool HasLongNames(char drive) override { return inner_.HasLongNames(drive); }
  bool DriveExists(char drive) override { return inner_.DriveExists(drive); }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  std::string ProgramFile() override { return inner_.ProgramFile(); }

 private:
  platform::FileSystem& inner_;
  std::map<platform::Handle, std::size_t> read_so_far_;
};

}  // namespace korvaxi::testing
