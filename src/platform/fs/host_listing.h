// One host directory read whole: every entry's names and kind in one compact record each,
// the names in one arena, the rest of an entry's status taken only when it is asked for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file_system.h"

namespace korvaxi::platform {

/// What a row of the listing shows of an entry besides its name.
struct ListedStatus {
  std::uint8_t attr = 0;
  std::uint64_t size = 0;
};

/// The entries of one directory that match a DOS wildcard, in the order the directory gave
/// them, "." and ".." first (none in a drive's root). The directory reports each entry's
/// kind with its name, so only links and entries of an unknown kind are looked at while it
/// is read; their target decides whether they count as directories.
class HostListing {
 public:
  HostListing() = default;
  ~HostListing();
  HostListing(HostListing&& other) noexcept;
  HostListing& operator=(HostListing&& other) noexcept;
  HostListing(const HostListing&) = delete;
  HostListing& operator=(const HostListing&) = delete;

  /// Reads the host directory `dir_host` (a drive's root when `root`) for the entries whose
  /// long name or 8.3 form matches `name_part`, shown under their long names or 8.3 forms;
  /// false when it cannot be read, with the errno value in `error`.
  bool Read(const std::string& dir_host, bool root, std::string_view name_part, bool long_names,
            int& error);
  /// Adds an entry whose status is known, as a list made without a directory has them.
  void Add(std::string_view name, std::string_view host_name, std::uint8_t attr,
           std::uint64_t size);
  void Clear();

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  /// The name shown: the long name or the 8.3 form, in code page 437.
  std::string_view Name(std::size_t index) const { return NameOf(records_[index]); }
  /// The entry's own name on the host; ".." for the parent.
  std::string_view HostName(std::size_t index) const;
  bool IsDirectory(std::size_t index) const { return (records_[index].attr & kAttrDirectory) != 0; }
  /// Attributes and size; the status is taken on the first ask and kept. The directory bit
  /// stays the one the entry was read with.
  ListedStatus Describe(std::size_t index);
  /// The whole status as a search hands it out, taken now.
  EntryInfo Status(std::size_t index) const;
  /// The directory read, as the host spells it.
  const std::string& HostDirectory() const { return host_dir_; }

  /// Leaves out "." and puts the directories before the other entries (in no particular
  /// order); returns how many directories there are.
  std::size_t GroupDirectoriesFirst();
  /// Sorts entries `first` to `last` (exclusive) by `less` of their shown names.
  template <typename Less>
  void SortByName(std::size_t first, std::size_t last, Less less) {
    std::sort(records_.begin() + static_cast<std::ptrdiff_t>(first),
              records_.begin() + static_cast<std::ptrdiff_t>(last),
              [&](const Record& a, const Record& b) { return less(NameOf(a), NameOf(b)); });
  }
  /// Puts entries `first` to `last` (exclusive) in the order a search hands them out: "."
  /// and ".." first, then by the bytes of their host names.
  void SortInSearchOrder(std::size_t first, std::size_t last);
  void Swap(std::size_t a, std::size_t b) { std::swap(records_[a], records_[b]); }

 private:
  // One entry: where its names lie in the arena (the host name, when it differs from the
  // shown one, follows it behind a length byte), its attributes and its size.
  struct Record {
    std::uint64_t name_at : 40;
    std::uint64_t name_size : 16;
    std::uint64_t attr : 6;           ///< the directory bit from the start, the rest once described
    std::uint64_t own_host_name : 1;  ///< the host name differs from the shown one
    std::uint64_t described : 1;      ///< `attr` and `size` hold the entry's status
    std::uint64_t size;
  };
  static constexpr std::size_t kBlockSize = 64 * 1024;

  const char* At(std::uint64_t offset) const {
    return blocks_[offset / kBlockSize].get() + offset % kBlockSize;
  }
  std::string_view NameOf(const Record& record) const {
    return {At(record.name_at), record.name_size};
  }
  std::string_view HostNameOf(const Record& record) const;
  /// Keeps the names in the arena and adds a record for them.
  Record& Append(std::string_view name, std::string_view host_name);
  void Close();
  bool ReadEntries(int dir_fd, bool root);
  void AddFound(int dir_fd, std::string_view host_name, unsigned char type);
  void KeepMatches(std::string_view name_part, bool long_names);

  std::vector<Record> records_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = kBlockSize;
  std::string host_dir_;
  int dir_fd_ = -1;  ///< the directory read, for the status of its entries
};

}  // namespace korvaxi::platform
