// A file system that fails where delivery can fail: writes into one directory beyond a
// number of bytes, the replacing rename, the directory sync, reads of one file.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "support/faulty_file_system.h"

namespace korvaxi::testing {

class DeliveryFaults : public FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;

  /// Writes to files whose path contains this text stop short after `room_there` bytes.
  std::string full_containing;
  std::size_t room_there = 0;
  /// Reads of files whose path contains this text fail after `readable_there` bytes.
  std::string bad_read_containing;
  std::size_t readable_there = 0;
  bool fail_replace = false;
  bool fail_sync_directory = false;
  int replaces = 0;

  platform::DosCode Open(std::string_view path, platform::OpenKind kind,
                         platform::Handle& handle) override {
    platform::DosCode code = FaultyFileSystem::Open(path, kind, handle);
    if (code == platform::kOk) {
      paths_[handle] = std::string(path);
      counts_[handle] = 0;
    }
    return code;
  }
  platform::DosCode Write(platform::Handle handle, const void* buffer, std::size_t count,
                          std::size_t& done) override {
    if (Matches(handle, full_containing)) {
      std::size_t room = room_there > counts_[handle] ? room_there - counts_[handle] : 0;
      if (count > room) count = room;
    }
    platform::DosCode code = FaultyFileSystem::Write(handle, buffer, count, done);
    counts_[handle] += done;
    return code;
  }
  platform::DosCode Read(platform::Handle handle, void* buffer, std::size_t count,
                         std::size_t& done) override {
    if (Matches(handle, bad_read_containing)) {
      if (counts_[handle] >= readable_there) {
        done = 0;
        return platform::kGeneralFailure;
      }
      count = std::min(count, readable_there - counts_[handle]);
    }
    platform::DosCode code = FaultyFileSystem::Read(handle, buffer, count, done);
    counts_[handle] += done;
    return code;
  }
  platform::DosCode Replace(std::string_view from, std::string_view to) override {
    ++replaces;
    if (fail_replace) return platform::kAccessDenied;
    return FaultyFileSystem::Replace(from, to);
  }
  platform::DosCode SyncDirectory(std::string_view directory) override {
    if (fail_sync_directory) return platform::kGeneralFailure;
    return FaultyFileSystem::SyncDirectory(directory);
  }

 private:
  bool Matches(platform::Handle handle, const std::string& text) {
    return !text.empty() && paths_[handle].find(text) != std::string::npos;
  }

  std::map<platform::Handle, std::string> paths_;
  std::map<platform::Handle, std::size_t> counts_;
};

}  // namespace korvaxi::testing
