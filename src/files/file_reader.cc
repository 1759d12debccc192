// Reading files in blocks and as text lines, scanned with memchr inside one large buffer.
#include "files/file_reader.h"

#include <algorithm>
#include <cstring>

#include "files/host_access.h"
#include "text/line_scan.h"

namespace korvaxi {
namespace {

constexpr char kTextEnd = 0x1A;
constexpr std::size_t kBufferSize = platform::kCopyBlock;
// A piece and the CR LF after it must fit, so that the end of a line is seen without reading
// again and moving the bytes that a piece points to.
constexpr std::size_t kLargestPiece = kBufferSize - 2;
constexpr std::size_t kSkipPiece = 64 * 1024;
// What one read asks for beyond what a caller wants: a quarter of the buffer, so that the
// bytes read are still in the processor's cache when they are written on.
constexpr std::size_t kReadStep = kBufferSize / 4;

}  // namespace

DosCode FileReader::Open(std::string_view path) { return OpenAs(path, platform::OpenKind::kRead); }

DosCode FileReader::OpenOwn(std::string_view path) {
  return OpenAs(path, platform::OpenKind::kReadOwn);
}

DosCode FileReader::OpenListed(std::string_view host_dir, std::string_view host_name) {
  Restart();
  DosCode code = HostAccess::Fs(files_).OpenListed(host_dir, host_name, handle_);
  if (code != platform::kOk) handle_ = -1;
  return code;
}

DosCode FileReader::OpenAs(std::string_view path, platform::OpenKind kind) {
  Restart();
  DosCode code = HostAccess::Fs(files_).Open(path, kind, handle_);
  if (code != platform::kOk) handle_ = -1;
  return code;
}

void FileReader::Restart() {
  Close();
  begin_ = end_ = 0;
  file_end_ = text_end_ = false;
  read_error_ = platform::kOk;
  fingerprint_ = nullptr;
  ahead_.reset();
}

void FileReader::ReadAhead() {
  if (!ahead_) ahead_ = std::make_unique<platform::PatientWatch>();
}

ReadResult FileReader::Read(void* buffer, std::size_t count) {
  return ReadWith(buffer, count, nullptr);
}

ReadResult FileReader::Read(void* buffer, std::size_t count, platform::ReadWatch& watch) {
  return ReadWith(buffer, count, &watch);
}

DosCode FileReader::Stamp(platform::FileStamp& stamp) {
  if (!IsOpen()) return platform::kInvalidHandle;
  return HostAccess::Fs(files_).StampOf(handle_, stamp);
}

ReadResult FileReader::ReadWith(void* buffer, std::size_t count, platform::ReadWatch* watch) {
  ReadResult result;
  if (!IsOpen()) {
    result.code = platform::kInvalidHandle;
    return result;
  }
  // Bytes that line reading took in already come first.
  result.done = std::min(count, Held());
  if (result.done > 0) std::memcpy(buffer, buffer_.get() + begin_, result.done);
  begin_ += result.done;
  std::size_t got = 0;
  if (result.done < count) {
    platform::FileSystem& fs = HostAccess::Fs(files_);
    char* rest = static_cast<char*>(buffer) + result.done;
    // A file read ahead is read so throughout.
    if (watch == nullptr) watch = ahead_.get();
    result.code = watch ? fs.ReadWatched(handle_, rest, count - result.done, got, *watch)
                        : fs.Read(handle_, rest, count - result.done, got);
    if (fingerprint_) fingerprint_->Add(std::string_view(rest, got));
  }
  result.done += got;
  if (result.code == platform::kOk && result.done < count) result.code = platform::kShortRead;
  return result;
}

void FileReader::Fill(std::size_t wanted) {
  if (!IsOpen() || file_end_ || Held() >= wanted) return;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  if (kBufferSize - begin_ < wanted || kBufferSize - end_ < kReadStep) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, Held());
    end_ -= begin_;
    begin_ = 0;
  }
  while (Held() < wanted) {
    std::size_t got = 0;
    const std::size_t ask = std::min(kBufferSize - end_, std::max(wanted - Held(), kReadStep));
    platform::FileSystem& fs = HostAccess::Fs(files_);
    char* into = buffer_.get() + end_;
    DosCode code = ahead_ ? fs.ReadWatched(handle_, into, ask, got, *ahead_)
                          : fs.Read(handle_, into, ask, got);
    // A failed read ends the text where the good bytes end.
    if (code != platform::kOk) read_error_ = code;
    if (code != platform::kOk || got == 0) {
      file_end_ = true;
      return;
    }
    if (fingerprint_) fingerprint_->Add(std::string_view(buffer_.get() + end_, got));
    end_ += got;
  }
}

bool FileReader::AtEnd() {
  Fill(1);
  if (Held() > 0 && buffer_[begin_] == kTextEnd) text_end_ = true;
  return text_end_ || Held() == 0;
}

std::size_t FileReader::PieceEnd(std::size_t limit) const {
  const char* start = buffer_.get() + begin_;
  std::size_t stop = std::min(Held(), limit);
  if (const void* cr = std::memchr(start, '\r', stop)) stop = static_cast<const char*>(cr) - start;
  if (const void* eot = std::memchr(start, kTextEnd, stop))
    stop = static_cast<const char*>(eot) - start;
  return stop;
}

bool FileReader::Decides(std::size_t stop) const {
  // The byte after the piece, and after a CR the one after that, tell how the piece ends.
  return file_end_ || stop + 2 <= Held() || (stop < Held() && buffer_[begin_ + stop] == kTextEnd);
}

std::string_view FileReader::ReadPiece(std::size_t limit, bool& line_ended) {
  line_ended = true;
  if (AtEnd()) return {};
  limit = std::min(limit, kLargestPiece);
  std::size_t stop = PieceEnd(limit);
  // More is read only when what the buffer holds cannot decide, so that a short line costs
  // no more than its own bytes, whatever the limit.
  if (!Decides(stop)) {
    Fill(limit + 2);
    stop = PieceEnd(limit);
  }
  std::string_view piece(buffer_.get() + begin_, stop);
  begin_ += stop;
  if (Held() == 0 || buffer_[begin_] == kTextEnd) {
    text_end_ = Held() > 0;
  } else if (buffer_[begin_] == '\r') {
    ++begin_;
    if (Held() > 0 && buffer_[begin_] == '\n') ++begin_;
  } else {
    line_ended = false;
  }
  return piece;
}

std::string_view FileReader::ReadPlainLines(std::size_t limit) {
  if (AtEnd()) return {};
  limit = std::min(limit, kLargestPiece);
  Fill(limit);
  const char* start = buffer_.get() + begin_;
  const std::size_t taken = PlainLinesLength(std::string_view(start, std::min(Held(), limit)));
  begin_ += taken;
  return std::string_view(start, taken);
}

std::string FileReader::ReadLineStart(std::size_t limit, bool& whole) {
  std::string start;
  whole = false;
  while (!whole && start.size() < limit) start += ReadPiece(limit - start.size(), whole);
  return start;
}

void FileReader::SkipRestOfLine() {
  bool ended = false;
  while (!ended) ReadPiece(kSkipPiece, ended);
}

std::string FileReader::ReadLine(std::size_t limit) {
  bool whole = false;
  std::string line = ReadLineStart(limit, whole);
  if (!whole) SkipRestOfLine();
  return line;
}

bool FileReader::TextAfterEnd() {
  if (!text_end_) return false;
  for (;;) {
    Fill(1);
    if (Held() == 0) return false;
    const char* bytes = buffer_.get() + begin_;
    for (std::size_t i = 0; i < Held(); ++i) {
      if (bytes[i] != kTextEnd && bytes[i] != '\r' && bytes[i] != '\n') return true;
    }
    begin_ = end_;
  }
}

DosCode FileReader::Close() {
  if (!IsOpen()) return platform::kOk;
  DosCode code = HostAccess::Fs(files_).Close(handle_);
  handle_ = -1;
  begin_ = end_ = 0;
  return code;
}

}  // namespace korvaxi
