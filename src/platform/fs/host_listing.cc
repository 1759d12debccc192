// One host directory read whole, each entry's status taken when it is first asked for.
#include "platform/fs/host_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/fs/dos_names.h"
#include "platform/fs/posix_file_system.h"
#include "text/text_helpers.h"

namespace korvaxi::platform {
namespace {

// The room a name's bytes and the host name behind it take in the arena: the host name, where
// it has its own, behind its two-byte length; a NUL after the host name, for the calls.
std::size_t RoomFor(std::string_view name, std::string_view host_name) {
  return name.size() + (host_name == name ? 0 : 2 + host_name.size()) + 1;
}

// The status of the entry `name` in the open directory `dir_fd`, following links.
EntryInfo StatusIn(int dir_fd, const char* name) {
  struct stat st;
  bool link = false;
  bool known = HostStatus(dir_fd, name, st, link);
  EntryInfo info = DescribeHostEntry(name, known ? &st : nullptr);
  info.link = link;
  return info;
}

// "." and ".." lead a search, in that order.
int DotRank(std::string_view host_name) {
  if (host_name == ".") return 0;
  if (host_name == "..") return 1;
  return 2;
}

}  // namespace

HostListing::~HostListing() { Close(); }

HostListing::HostListing(HostListing&& other) noexcept { *this = std::move(other); }

HostListing& HostListing::operator=(HostListing&& other) noexcept {
  if (this != &other) {
    Close();
    records_ = std::move(other.records_);
    blocks_ = std::move(other.blocks_);
    block_used_ = std::exchange(other.block_used_, kBlockSize);
    host_dir_ = std::move(other.host_dir_);
    dir_fd_ = std::exchange(other.dir_fd_, -1);
    other.Clear();
  }
  return *this;
}

void HostListing::Close() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
  dir_fd_ = -1;
}

void HostListing::Clear() {
  Close();
  std::vector<Record>().swap(records_);
  blocks_.clear();
  block_used_ = kBlockSize;
  host_dir_.clear();
}

HostListing::Record& HostListing::Append(std::string_view name, std::string_view host_name) {
  // A name that no host gives (they end at 255 bytes) is cut to what one block holds.
  constexpr std::size_t kLongest = kBlockSize / 2 - 2;
  name = name.substr(0, kLongest);
  host_name = host_name.substr(0, kLongest);
  std::size_t room = RoomFor(name, host_name);
  if (block_used_ + room > kBlockSize) {
    blocks_.push_back(std::make_unique<char[]>(kBlockSize));
    block_used_ = 0;
  }
  std::uint64_t at = (blocks_.size() - 1) * kBlockSize + block_used_;
  char* place = blocks_.back().get() + block_used_;
  block_used_ += room;
  std::memcpy(place, name.data(), name.size());
  place += name.size();
  bool own_host_name = host_name != name;
  if (own_host_name) {
    *place++ = static_cast<char>(host_name.size() >> 8);
    *place++ = static_cast<char>(host_name.size() & 0xFF);
    std::memcpy(place, host_name.data(), host_name.size());
    place += host_name.size();
  }
  *place = '\0';
  Record record{};
  record.name_at = at;
  record.name_size = name.size();
  record.own_host_name = own_host_name ? 1 : 0;
  return records_.emplace_back(record);
}

std::string_view HostListing::HostNameOf(const Record& record) const {
  if (!record.own_host_name) return NameOf(record);
  const auto* length =
      reinterpret_cast<const unsigned char*>(At(record.name_at) + record.name_size);
  return {reinterpret_cast<const char*>(length + 2), std::size_t{length[0]} << 8 | length[1]};
}

std::string_view HostListing::HostName(std::size_t index) const {
  return HostNameOf(records_[index]);
}

void HostListing::Add(std::string_view name, std::string_view host_name, std::uint8_t attr,
                      std::uint64_t size) {
  Record& record = Append(name, host_name.empty() ? name : host_name);
  record.attr = attr & 0x3F;
  record.size = size;
  record.described = 1;
}

bool HostListing::Read(const std::string& dir_host, bool root, std::string_view name_part,
                       bool long_names, int& error) {
  Clear();
  dir_fd_ = ::open(dir_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0 || !ReadEntries(dir_fd_, root)) {
    error = errno;
    Clear();
    return false;
  }
  host_dir_ = dir_host;
  if (!(long_names && MatchesEveryName(name_part))) KeepMatches(name_part, long_names);
  return true;
}

bool HostListing::ReadEntries(int dir_fd, bool root) {
  // The stream takes a descriptor of its own; this one stays for the entries' status.
  int stream_fd = ::dup(dir_fd);
  DIR* stream = stream_fd < 0 ? nullptr : ::fdopendir(stream_fd);
  if (stream == nullptr) {
    int error = errno;
    if (stream_fd >= 0) ::close(stream_fd);
    errno = error;
    return false;
  }
  // "." and ".." both show the directory itself. Where even its status cannot be taken, no
  // entry's can (a directory that may be read but not searched): every entry is then looked
  // at now, as it would be one by one, rather than shown by the kind its name came with.
  struct stat st;
  bool link = false;
  bool searchable = HostStatus(dir_fd, ".", st, link);
  if (!root) {
    EntryInfo self = DescribeHostEntry(".", searchable ? &st : nullptr);
    for (std::string_view dot : {std::string_view("."), std::string_view("..")}) {
      Record& record = Append(dot, dot);
      record.attr = self.attr;
      record.size = self.size;
      record.described = 1;
    }
  }
  while (dirent* entry = ::readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    AddFound(dir_fd, name, searchable ? entry->d_type : static_cast<unsigned char>(DT_UNKNOWN));
  }
  ::closedir(stream);
  return true;
}

void HostListing::AddFound(int dir_fd, std::string_view host_name, unsigned char type) {
  std::string converted;
  std::string_view shown = host_name;
  if (!IsPlainHostName(host_name)) shown = converted = HostNameToDos(host_name);
  Record& record = Append(shown, host_name);
  if (type == DT_DIR) {
    record.attr = kAttrDirectory;
  } else if (type == DT_LNK || type == DT_UNKNOWN) {
    // Only the target tells whether the entry is listed among the directories.
    EntryInfo info = StatusIn(dir_fd, std::string(host_name).c_str());
    record.attr = info.attr;
    record.size = info.size;
    record.described = 1;
  }
}

void HostListing::KeepMatches(std::string_view name_part, bool long_names) {
  // The 8.3 aliases are given in the order of the host names' bytes.
  SortInSearchOrder(0, records_.size());
  // The names stay in the arena; the kept entries go into another until the end.
  std::vector<std::string_view> forms;
  forms.reserve(records_.size());
  for (const Record& record : records_) forms.push_back(NameOf(record));
  std::vector<std::string> shorts = ShortForms(forms);
  HostListing kept;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    bool match = (long_names && MatchesLongPattern(name_part, forms[i])) ||
                 MatchesShortPattern(name_part, shorts[i]);
    if (!match) continue;
    const Record& from = records_[i];
    Record& record = kept.Append(long_names ? forms[i] : shorts[i], HostNameOf(from));
    record.attr = from.attr;
    record.size = from.size;
    record.described = from.described;
  }
  records_ = std::move(kept.records_);
  blocks_ = std::move(kept.blocks_);
  block_used_ = kept.block_used_;
}

ListedStatus HostListing::Describe(std::size_t index) {
  Record& record = records_[index];
  if (!record.described) {
    EntryInfo info = Status(index);
    record.attr = (info.attr & ~kAttrDirectory & 0x3F) | (record.attr & kAttrDirectory);
    record.size = info.size;
    record.described = 1;
  }
  return {static_cast<std::uint8_t>(record.attr), record.size};
}

EntryInfo HostListing::Status(std::size_t index) const {
  const Record& record = records_[index];
  std::string_view host_name = HostNameOf(record);
  EntryInfo info;
  if (dir_fd_ >= 0) {
    // ".." shows the directory itself, as "." does.
    info = StatusIn(dir_fd_, host_name == ".." ? "." : host_name.data());
  } else {
    info.attr = static_cast<std::uint8_t>(record.attr);
    info.size = record.size;
  }
  info.name = NameOf(record);
  info.host_dir = host_dir_;
  info.host_name = host_name;
  return info;
}

std::size_t HostListing::GroupDirectoriesFirst() {
  if (!records_.empty() && HostNameOf(records_.front()) == ".") records_.erase(records_.begin());
  auto files = std::partition(records_.begin(), records_.end(),
                              [](const Record& record) { return record.attr & kAttrDirectory; });
  return static_cast<std::size_t>(files - records_.begin());
}

void HostListing::SortInSearchOrder(std::size_t first, std::size_t last) {
  std::sort(
      records_.begin() + static_cast<std::ptrdiff_t>(first),
      records_.begin() + static_cast<std::ptrdiff_t>(last), [&](const Record& a, const Record& b) {
        std::string_view host_a = HostNameOf(a), host_b = HostNameOf(b);
        int rank_a = DotRank(host_a), rank_b = DotRank(host_b);
        if (rank_a != rank_b) return rank_a < rank_b;
        std::size_t k = FirstDifference(host_a, host_b);
        if (k < host_a.size() && k < host_b.size())
          return static_cast<unsigned char>(host_a[k]) < static_cast<unsigned char>(host_b[k]);
        return host_a.size() < host_b.size();
      });
}

}  // namespace korvaxi::platform
