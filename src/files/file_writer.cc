// Writing files through one large buffer; large writes and whole-file copies go straight to
// the host.
#include "files/file_writer.h"

#include <cstring>

#include "files/host_access.h"

namespace korvaxi {
namespace {

// Gathers small writes in a buffer of kBufferSize bytes and hands them to the host in blocks,
// while error_ keeps the first failure until the next Open. A large Write, CopyFrom, Sync and
// Close empty the buffer before they touch the file, so bytes arrive in the order given. Callers
// open, write, then close and check the code that Close returns, since a buffered write may fail
// only then.
constexpr std::size_t kBufferSize = platform::kCopyBlock;

}  // namespace

DosCode FileWriter::Create(std::string_view path) {
  return Open(path, platform::OpenKind::kCreate);
}

DosCode FileWriter::CreateNew(std::string_view path) {
  return Open(path, platform::OpenKind::kCreateNew);
}

DosCode FileWriter::Append(std::string_view path) {
  return Open(path, platform::OpenKind::kAppend);
}

DosCode FileWriter::Open(std::string_view path, platform::OpenKind kind) {
  // The previous file's waiting bytes go out while handle_ and error_ still belong to it; error_
  // then starts anew from this open.
  Close();
  path_ = path;
  used_ = 0;
  platform::FileSystem& fs = HostAccess::Fs(files_);
  error_ = fs.Open(path_, kind, handle_);
  if (kind == platform::OpenKind::kAppend && error_ == platform::kFileNotFound)
    error_ = fs.Open(path_, platform::OpenKind::kCreate, handle_);
  if (error_ != platform::kOk) handle_ = -1;
  return error_;
}

void FileWriter::Put(const char* data, std::size_t size) {
  std::size_t done = 0;
  DosCode code = HostAccess::Fs(files_).Write(handle_, data, size, done);
  if (code == platform::kOk && done < size) code = DosCode(platform::kShortWrite, code.HostError());
  if (code != platform::kOk) error_ = code;
}

void FileWriter::Flush() {
  if (used_ > 0 && error_ == platform::kOk) Put(buffer_.get(), used_);
  // After a failure the waiting bytes are dropped, so nothing lands behind a gap.
  used_ = 0;
}

DosCode FileWriter::Write(std::string_view bytes) {
  if (!IsOpen() && error_ == platform::kOk) error_ = platform::kInvalidHandle;
  if (error_ != platform::kOk || bytes.empty()) return error_;
  if (bytes.size() >= kDirectWrite) {
    Flush();
    if (error_ == platform::kOk) Put(bytes.data(), bytes.size());
    return error_;
  }
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  while (!bytes.empty() && error_ == platform::kOk) {
    std::size_t portion = std::min(bytes.size(), kBufferSize - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), portion);
    used_ += portion;
    bytes.remove_prefix(portion);
    if (used_ == kBufferSize) Flush();
  }
  return error_;
}

DosCode FileWriter::WriteLine(std::string_view text) {
  Write(text);
  return Write(kLineEnd);
}

DosCode FileWriter::CopyFrom(FileReader& source, std::uint64_t& copied) {
  if (!source.IsOpen() && error_ == platform::kOk) error_ = platform::kInvalidHandle;
  // What the reader holds already goes first; the rest moves from file to file.
  std::string_view held(source.buffer_.get() + source.begin_, source.Held());
  // Marks the reader's buffer as used up; `held` still views the bytes, which stay in place.
  source.begin_ = source.end_ = 0;
  if (Write(held) != platform::kOk) return error_;
  copied += held.size();
  Flush();
  if (error_ != platform::kOk) return error_;
  std::uint64_t moved = 0;
  DosCode code = HostAccess::Fs(files_).CopyData(source.handle_, handle_, moved);
  // Counts what moved even when the copy failed part way.
  copied += moved;
  source.file_end_ = true;
  if (code != platform::kOk) error_ = code;
  return error_;
}

DosCode FileWriter::Sync() {
  Flush();
  if (IsOpen() && error_ == platform::kOk) error_ = HostAccess::Fs(files_).Sync(handle_);
  return error_;
}

DosCode FileWriter::Close() {
  if (!IsOpen()) return error_;
  Flush();
  DosCode code = HostAccess::Fs(files_).Close(handle_);
  handle_ = -1;
  if (error_ == platform::kOk) error_ = code;
  return error_;
}

}  // namespace korvaxi
