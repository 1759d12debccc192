// The file layer for failure tests: passes every call to a real `FileSystem`, records what
// was asked, and injects faults (a disk full after N bytes, read errors, missing or
// unwritable paths, failing closes, syncs and replacing renames). A fault given a path part applies
// to the paths that contain it, letter case ignored; without one, to every path.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file_system.h"
#include "support/forwarding_file_system.h"
#include "text/short_text.h"
#include "text/text_helpers.h"

namespace korvaxi::testing {

class FaultFileSystem : public ForwardingFileSystem {
 public:
  explicit FaultFileSystem(platform::Host& inner) : ForwardingFileSystem(inner) {}

  /// The disk is full once `bytes` more bytes have been written to files whose path holds
  /// `path_part`: writes come out short.
  void FillDiskAfter(std::uint64_t bytes, std::string_view path_part = "") {
    write_limit_ = {UpperText(path_part), bytes, 0};
  }
  /// Reads of files whose path holds `path_part` fail with `code` once `bytes` more bytes
  /// have been read.
  void FailReadsAfter(std::uint64_t bytes, DosCode code, std::string_view path_part = "") {
    read_limit_ = {UpperText(path_part), bytes, code};
  }
  /// Calls on paths that hold `part` fail with `code`; with `writes_only` only creating,
  /// appending, deleting and renaming fail (an unwritable directory), otherwise every call
  /// does (a missing directory or medium).
  void FailPath(std::string_view part, DosCode code, bool writes_only = false) {
    path_faults_.push_back({UpperText(part), code, writes_only});
  }
  /// Opens for reading of paths that hold `part` fail with `code`, while their status can
  /// still be had: a file without read permission.
  void FailReadOpens(std::string_view part, DosCode code) {
    read_open_faults_.push_back({UpperText(part), code, false});
  }
  /// `action` is called once the `index`-th read (from 0) of the files whose path holds
  /// `path_part` has ended, so that such a file changes while it is read.
  void AfterRead(std::string_view path_part, int index, std::function<void()> action) {
    after_read_ = {UpperText(path_part), index, std::move(action)};
  }
  /// Reads of files whose path holds `path_part` never end by themselves, as on a stalled
  /// network drive: a watched read waits until the user gives it up.
  void StallReads(std::string_view path_part) { stall_ = UpperText(path_part); }
  /// Closes fail with `code` (after closing the file underneath).
  void FailCloses(DosCode code) { close_error_ = code; }
  /// Syncs of files fail with `code`.
  void FailSyncs(DosCode code) { sync_error_ = code; }
  /// Syncs of directories whose path holds `path_part` fail with `code`.
  void FailDirectorySyncs(DosCode code, std::string_view path_part = "") {
    directory_sync_error_ = code;
    directory_sync_part_ = UpperText(path_part);
  }
  /// Replacing renames fail with `code`.
  void FailReplaces(DosCode code) { replace_error_ = code; }

  /// The operations that are counted, for a walk that acts at each in turn.
  enum class Operation { kOpen, kWrite, kSync, kReplace, kDelete };
  static constexpr int kOperations = 5;
  /// The `index`-th operation of `kind` (from 0) fails: an open with 152 (not ready), a
  /// write comes out empty (a full disk), a sync of a file or directory with 162, a replace
  /// or a delete with 5.
  void FailNth(Operation kind, int index) { nth_ = {kind, index, nullptr}; }
  /// `action` is called at the `index`-th operation of `kind`, before it goes ahead.
  void AtNth(Operation kind, int index, std::function<void()> action) {
    nth_ = {kind, index, std::move(action)};
  }
  /// How many operations of `kind` were asked so far.
  int Count(Operation kind) const { return counts_[static_cast<int>(kind)]; }

  /// Every call, as "Open C:\X.TMP", "Write 1048576", "Close", "Replace A -> B" and so on.
  std::vector<std::string> calls;
  /// The byte count asked of each Write call, in order.
  std::vector<std::size_t> write_sizes;
  /// The bytes read from and written to each file, by its path in capitals (listed files by
  /// their host path), copies included: what a test of the passes over each file counts.
  std::map<std::string, std::uint64_t> bytes_read, bytes_written;
  /// How many files are open now.
  int open_files = 0;
  /// How many searches are running now.
  int open_searches = 0;

  DosCode Open(std::string_view path, platform::OpenKind kind, Handle& handle) override {
    calls.push_back("Open " + std::string(path));
    bool writes = Writes(kind);
    if (Nth(Operation::kOpen)) {
      handle = -1;
      return platform::kNotReady;
    }
    if (DosCode code = writes ? PathFault(path, true) : ReadOpenFault(path)) {
      handle = -1;
      return code;
    }
    DosCode code = inner_.Open(path, kind, handle);
    if (code == 0) {
      ++open_files;
      paths_[handle] = UpperText(path);
    }
    return code;
  }
  // A listed file counts as an open; its path faults and limits see the host path with
  // backslashes, so that a rule such as "FILES\\B.TXT" covers it as it covers the DOS path.
  DosCode OpenListed(std::string_view host_dir, std::string_view host_name,
                     Handle& handle) override {
    std::string path = ListedPath(host_dir, host_name);
    calls.push_back("OpenListed " + path);
    if (Nth(Operation::kOpen)) {
      handle = -1;
      return platform::kNotReady;
    }
    if (DosCode code = ReadOpenFault(path)) {
      handle = -1;
      return code;
    }
    DosCode code = inner_.OpenListed(host_dir, host_name, handle);
    if (code == 0) {
      ++open_files;
      paths_[handle] = UpperText(path);
    }
    return code;
  }
  DosCode Read(Handle handle, void* buffer, std::size_t count, std::size_t& done) override {
    calls.push_back("Read " + std::to_string(count));
    bool limited = read_limit_.Covers(paths_[handle]);
    if (limited && read_limit_.room == 0) {
      done = 0;
      return read_limit_.code;
    }
    DosCode code = inner_.Read(handle, buffer, limited ? read_limit_.Allowed(count) : count, done);
    if (limited) read_limit_.Take(done);
    bytes_read[paths_[handle]] += done;
    if (after_read_.action && paths_[handle].find(after_read_.part) != std::string::npos &&
        after_read_.index-- == 0) {
      after_read_.action();
    }
    return code;
  }
  DosCode ReadWatched(Handle handle, void* buffer, std::size_t count, std::size_t& done,
                      platform::ReadWatch& watch) override {
    if (stall_.empty() || paths_[handle].find(stall_) == std::string::npos) {
      return FileSystem::ReadWatched(handle, buffer, count, done, watch);
    }
    calls.push_back("Read " + std::to_string(count) + " stalled");
    done = 0;
    while (watch.Wait()) {
    }
    return platform::kReadGivenUp;
  }
  DosCode Write(Handle handle, const void* buffer, std::size_t count, std::size_t& done) override {
    calls.push_back("Write " + std::to_string(count));
    write_sizes.push_back(count);
    if (Nth(Operation::kWrite)) {
      done = 0;
      return platform::kOk;
    }
    bool limited = write_limit_.Covers(paths_[handle]);
    DosCode code =
        inner_.Write(handle, buffer, limited ? write_limit_.Allowed(count) : count, done);
    if (limited) write_limit_.Take(done);
    bytes_written[paths_[handle]] += done;
    return code;
  }
  // Copies move through this layer's own reads and writes, so that every fault applies.
  DosCode CopyData(Handle from, Handle to, std::uint64_t& copied) override {
    calls.push_back("CopyData");
    return FileSystem::CopyData(from, to, copied);
  }
  DosCode Sync(Handle handle) override {
    calls.push_back("Sync");
    if (Nth(Operation::kSync)) return platform::kGeneralFailure;
    return sync_error_ ? sync_error_ : inner_.Sync(handle);
  }
  DosCode Close(Handle handle) override {
    calls.push_back("Close");
    DosCode code = inner_.Close(handle);
    if (code == 0) {
      --open_files;
      paths_.erase(handle);
    }
    return close_error_ ? close_error_ : code;
  }
  DosCode Delete(std::string_view path) override {
    calls.push_back("Delete " + std::string(path));
    if (Nth(Operation::kDelete)) return platform::kAccessDenied;
    if (DosCode code = PathFault(path, true)) return code;
    return inner_.Delete(path);
  }
  DosCode Replace(std::string_view from, std::string_view to) override {
    calls.push_back("Replace " + std::string(from) + " -> " + std::string(to));
    if (Nth(Operation::kReplace)) return platform::kAccessDenied;
    if (DosCode code = PairFault(from, to)) return code;
    return replace_error_ ? replace_error_ : inner_.Replace(from, to);
  }
  DosCode SyncDirectory(std::string_view directory) override {
    calls.push_back("SyncDirectory " + std::string(directory));
    if (Nth(Operation::kSync)) return platform::kGeneralFailure;
    if (DosCode code = PathFault(directory, false)) return code;
    if (directory_sync_error_ &&
        UpperText(directory).find(directory_sync_part_) != std::string::npos)
      return directory_sync_error_;
    return inner_.SyncDirectory(directory);
  }
  DosCode Stat(std::string_view path, platform::EntryInfo& info) override {
    calls.push_back("Stat " + std::string(path));
    if (DosCode code = PathFault(path, false)) return code;
    return inner_.Stat(path, info);
  }
  DosCode StatListed(std::string_view host_dir, std::string_view host_name,
                     platform::EntryInfo& info) override {
    std::string path = ListedPath(host_dir, host_name);
    calls.push_back("StatListed " + path);
    if (DosCode code = PathFault(path, false)) return code;
    return inner_.StatListed(host_dir, host_name, info);
  }
  DosCode FindFirst(std::string_view pattern, std::uint8_t allowed, bool long_names, Handle& search,
                    platform::EntryInfo& entry) override {
    calls.push_back("FindFirst " + std::string(pattern));
    if (DosCode code = PathFault(pattern, false)) {
      search = -1;
      return code;
    }
    DosCode code = inner_.FindFirst(pattern, allowed, long_names, search, entry);
    if (search >= 0) ++open_searches;
    return code;
  }
  DosCode ListEntries(std::string_view pattern, bool long_names,
                      platform::HostListing& listing) override {
    calls.push_back("ListEntries " + std::string(pattern));
    if (DosCode code = PathFault(pattern, false)) {
      listing.Clear();
      return code;
    }
    return inner_.ListEntries(pattern, long_names, listing);
  }
  DosCode ListListedEntries(std::string_view host_dir, std::string_view host_name, bool long_names,
                            platform::HostListing& listing) override {
    std::string path = ListedPath(host_dir, host_name);
    calls.push_back("ListListedEntries " + path);
    if (DosCode code = PathFault(path + "\\", false)) {
      listing.Clear();
      return code;
    }
    return inner_.ListListedEntries(host_dir, host_name, long_names, listing);
  }
  void FindClose(Handle search) override {
    calls.push_back("FindClose");
    if (search >= 0) --open_searches;
    inner_.FindClose(search);
  }

 private:
  static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

  // How many bytes may still move to or from the files whose path holds `part`.
  struct ByteLimit {
    std::string part;
    std::uint64_t room = kNoLimit;
    DosCode code = 0;

    bool Covers(const std::string& path) const {
      return room != kNoLimit && path.find(part) != std::string::npos;
    }
    std::size_t Allowed(std::size_t count) const {
      return static_cast<std::size_t>(std::min<std::uint64_t>(count, room));
    }
    void Take(std::size_t done) { room -= std::min<std::uint64_t>(done, room); }
  };

  struct PathFaultRule {
    std::string part;
    DosCode code;
    bool writes_only;
  };

  struct ReadHook {
    std::string part;
    int index = -1;
    std::function<void()> action;
  };

  struct NthOperation {
    Operation kind = Operation::kOpen;
    int index = -1;
    std::function<void()> action;
  };

  // Counts one operation of `kind`; true when it is to fail.
  bool Nth(Operation kind) {
    int index = counts_[static_cast<int>(kind)]++;
    if (kind != nth_.kind || index != nth_.index) return false;
    if (!nth_.action) return true;
    nth_.action();
    return false;
  }

  // A listed entry's host path with backslashes, which path faults and limits are matched
  // against as DOS paths are.
  static std::string ListedPath(std::string_view host_dir, std::string_view host_name) {
    std::string path = std::string(host_dir) + "\\" + std::string(host_name);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }

  // Whether an open of `kind` writes; the program's reads of its own files do not.
  static bool Writes(platform::OpenKind kind) {
    switch (kind) {
      case platform::OpenKind::kRead:
      case platform::OpenKind::kReadOwn:
        return false;
      case platform::OpenKind::kCreate:
      case platform::OpenKind::kAppend:
      case platform::OpenKind::kCreateNew:
        return true;
    }
    return true;
  }

  // The fault of a replacing rename: the source's, else the target's.
  DosCode PairFault(std::string_view from, std::string_view to) const {
    DosCode code = PathFault(from, true);
    return code != 0 ? code : PathFault(to, true);
  }

  DosCode PathFault(std::string_view path, bool writes) const {
    std::string upper = UpperText(path);
    for (const PathFaultRule& rule : path_faults_)
      if ((writes || !rule.writes_only) && upper.find(rule.part) != std::string::npos)
        return rule.code;
    return 0;
  }

  DosCode ReadOpenFault(std::string_view path) const {
    if (DosCode code = PathFault(path, false)) return code;
    std::string upper = UpperText(path);
    for (const PathFaultRule& rule : read_open_faults_)
      if (upper.find(rule.part) != std::string::npos) return rule.code;
    return 0;
  }

  ByteLimit write_limit_;
  ByteLimit read_limit_;
  std::map<Handle, std::string> paths_;  ///< the path of each open file, in capitals
  DosCode close_error_ = 0;
  DosCode sync_error_ = 0;
  DosCode directory_sync_error_ = 0;
  std::string directory_sync_part_;
  DosCode replace_error_ = 0;
  std::vector<PathFaultRule> path_faults_;
  std::vector<PathFaultRule> read_open_faults_;
  NthOperation nth_;
  ReadHook after_read_;
  std::string stall_;
  int counts_[kOperations] = {};
};

}  // namespace korvaxi::testing
