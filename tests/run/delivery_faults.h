// A file system that fails where a run can fail: opens of chosen paths, writes into chosen
// files beyond a number of bytes, reads of chosen files, the replacing rename, the
// directory sync. Everything else goes to the real file system underneath.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "platform/fs/file_system.h"
#include "support/forwarding_file_system.h"

namespace korvaxi::testing {

class DeliveryFaults : public ForwardingFileSystem {
 public:
  explicit DeliveryFaults(platform::FileSystem& inner) : ForwardingFileSystem(inner) {}

  /// Opens of paths containing this text fail with `open_code`.
  std::string fail_open_containing;
  platform::DosCode open_code = platform::kNotReady;
  /// Writes to files whose path contains this text stop short after `room_there` bytes.
  std::string full_containing;
  std::size_t room_there = 0;
  /// Reads of files whose path contains this text fail after `readable_there` bytes.
  std::string bad_read_containing;
  std::size_t readable_there = 0;
  bool fail_replace = false;
  bool fail_sync_directory = false;

  platform::DosCode Open(std::string_view path, platform::OpenKind kind,
                         platform::Handle& handle) override {
    if (Contains(path, fail_open_containing)) return open_code;
    platform::DosCode code = inner_.Open(path, kind, handle);
    if (code == platform::kOk) {
      paths_[handle] = std::string(path);
      counts_[handle] = 0;
    }
    return code;
  }
  platform::DosCode Write(platform::Handle handle, const void* buffer, std::size_t count,
                          std::size_t& done) override {
    if (Contains(paths_[handle], full_containing)) {
      count = std::min(count, room_there > counts_[handle] ? room_there - counts_[handle] : 0);
    }
    platform::DosCode code = inner_.Write(handle, buffer, count, done);
    counts_[handle] += done;
    return code;
  }
  platform::DosCode Read(platform::Handle handle, void* buffer, std::size_t count,
                         std::size_t& done) override {
    if (Contains(paths_[handle], bad_read_containing)) {
      if (counts_[handle] >= readable_there) {
        done = 0;
        return platform::kGeneralFailure;
      }
      count = std::min(count, readable_there - counts_[handle]);
    }
    platform::DosCode code = inner_.Read(handle, buffer, count, done);
    counts_[handle] += done;
    return code;
  }
  platform::DosCode Replace(std::string_view from, std::string_view to) override {
    return fail_replace ? platform::kAccessDenied : inner_.Replace(from, to);
  }
  platform::DosCode SyncDirectory(std::string_view directory) override {
    return fail_sync_directory ? platform::kGeneralFailure : inner_.SyncDirectory(directory);
  }

  platform::DosCode Close(platform::Handle handle) override {
    paths_.erase(handle);
    counts_.erase(handle);
    return inner_.Close(handle);
  }

 private:
  static bool Contains(std::string_view text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
  }

  std::map<platform::Handle, std::string> paths_;
  std::map<platform::Handle, std::size_t> counts_;
};

}  // namespace korvaxi::testing
