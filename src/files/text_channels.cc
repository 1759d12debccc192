// Text files as lines: CR ends a line (an LF after it is skipped), 1Ah ends the text,
// written lines end with CR LF.
#include "files/file_services.h"

namespace korvaxi {
namespace {

// Reads text through a buffer that Fill loads again once it is used up, and gathers written text
// until kWriteChunk bytes wait. On the reading side ReadLine builds on ReadPiece, which asks AtEnd
// before it looks at a byte, because that call also loads the buffer. Host failures go into the
// shared files_.pending, followed by CaptureIoError; the writer also remembers them in failed_
// until its next Open.
constexpr char kTextEnd = 0x1A;
constexpr std::size_t kWriteChunk = 65536;

}  // namespace

bool TextReader::Open(std::string_view path) {
  Close();
  path_ = path;
  begin_ = end_ = 0;
  at_text_end_ = false;
  files_.pending = files_.fs.Open(path_, platform::OpenKind::kRead, handle_);
  if (files_.pending != 0) handle_ = -1;
  CaptureIoError(files_);
  return IsOpen();
}

// True means that buffer_[begin_] is a valid byte.
bool TextReader::Fill() {
  if (handle_ < 0 || at_text_end_) return false;
  if (begin_ < end_) return true;
  std::size_t done = 0;
  std::uint16_t code = files_.fs.Read(handle_, buffer_.data(), buffer_.size(), done);
  begin_ = 0;
  // A failed read leaves the buffer empty, so to the caller the text ends there; the code in
  // files_.pending tells the two apart.
  end_ = code == 0 ? done : 0;
  if (code != 0) {
    files_.pending = code;
    CaptureIoError(files_);
  }
  if (end_ == 0) at_text_end_ = true;
  return end_ > 0;
}

bool TextReader::AtEnd() {
  if (!Fill()) return true;
  // The 1Ah is not consumed, and the flag holds until the next Open, so bytes behind it are never
  // returned.
  if (buffer_[begin_] == kTextEnd) at_text_end_ = true;
  return at_text_end_;
}

std::string TextReader::ReadPiece(std::size_t limit, bool& line_ended) {
  std::string piece;
  line_ended = false;
  while (!AtEnd()) {
    char ch = buffer_[begin_];
    if (ch == '\r') {
      ++begin_;
      // AtEnd may load the next block here, so a CR LF pair split between two blocks still counts
      // as one line end. An LF without a CR before it is an ordinary byte.
      if (!AtEnd() && buffer_[begin_] == '\n') ++begin_;
      line_ended = true;
      return piece;
    }
    // Tested after the CR, so a line of exactly `limit` bytes ends in one piece. With limit 3, abc
    // CR gives abc and ended; abcd CR gives abc, not ended, then d.
    if (piece.size() >= limit) return piece;
    // Take the run of plain bytes up to the next line or text end at once.
    std::size_t stop = begin_;
    std::size_t room = limit - piece.size();
    while (stop < end_ && stop - begin_ < room && buffer_[stop] != '\r' &&
           buffer_[stop] != kTextEnd)
      ++stop;
    piece.append(buffer_.data() + begin_, stop - begin_);
    begin_ = stop;
  }
  // The end of the text also ends the line, which lets the loop in ReadLine stop.
  line_ended = true;
  return piece;
}

// Returns at most `limit` bytes and discards the rest of the line, so the next call starts on a
// new line.
std::string TextReader::ReadLine(std::size_t limit) {
  bool line_ended = false;
  std::string line = ReadPiece(limit, line_ended);
  while (!line_ended) ReadPiece(kWriteChunk, line_ended);
  return line;
}

void TextReader::Rewind() {
  // A copy, because Open assigns to path_ while it still uses its argument.
  std::string path = path_;
  if (IsOpen()) Open(path);
}

void TextReader::Close() {
  if (handle_ >= 0) files_.fs.Close(handle_);
  handle_ = -1;
}

bool TextWriter::Create(std::string_view path) { return Open(path, platform::OpenKind::kCreate); }

bool TextWriter::Append(std::string_view path) { return Open(path, platform::OpenKind::kAppend); }

bool TextWriter::Open(std::string_view path, platform::OpenKind kind) {
  // Must come before the resets below, since it flushes the previous file's text and may set
  // failed_.
  Close();
  failed_ = false;
  buffer_.clear();
  files_.pending = files_.fs.Open(path, kind, handle_);
  if (kind == platform::OpenKind::kAppend && files_.pending == platform::kFileNotFound)
    files_.pending = files_.fs.Open(path, platform::OpenKind::kCreate, handle_);
  if (files_.pending != 0) handle_ = -1, failed_ = true;
  CaptureIoError(files_);
  return IsOpen();
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextWriter::Write(std::string_view bytes) {
  if (!IsOpen()) {
    failed_ = true;
    return;
  }
  buffer_ += bytes;
  // The buffer may pass kWriteChunk; Flush then writes all of it at once.
  if (buffer_.size() >= kWriteChunk) Flush();
}

void TextWriter::Flush() {
  if (!IsOpen() || buffer_.empty()) return;
  std::size_t done = 0;
  std::uint16_t code = files_.fs.Write(handle_, buffer_.data(), buffer_.size(), done);
  if (code == 0 && done < buffer_.size()) code = platform::kShortWrite;
  if (code != 0) {
    failed_ = true;
    files_.pending = code;
    CaptureIoError(files_);
  }
  // Emptied after a failure too, so the same text is not written twice.
  buffer_.clear();
}

bool TextWriter::Sync() {
  Flush();
  if (IsOpen()) {
    std::uint16_t code = files_.fs.Sync(handle_);
    if (code != 0) {
      failed_ = true;
      files_.pending = code;
      CaptureIoError(files_);
    }
  }
  return !failed_;
}

bool TextWriter::Close() {
  // Once closed, repeated calls give the same answer, and after a failed open it is false.
  if (!IsOpen()) return !failed_;
  Flush();
  std::uint16_t code = files_.fs.Close(handle_);
  handle_ = -1;
  if (code != 0) {
    failed_ = true;
    files_.pending = code;
    CaptureIoError(files_);
  }
  return !failed_;
}

}  // namespace korvaxi
