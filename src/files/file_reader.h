// Reading a file: in blocks, or as text lines handed out as views into the reader's buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "platform/fs/fingerprint.h"
#include "platform/fs/read_aside.h"

namespace korvaxi {

/// What a block read moved: `code` is 0, 100 when fewer bytes than asked arrived (the end of
/// the file), or the DOS code of a failure.
struct ReadResult {
  std::size_t done = 0;
  DosCode code = platform::kOk;
};

/// A file opened for reading. As text, a line ends at CR (an LF right after it is skipped; a
/// lone LF belongs to the line) and the byte 1Ah ends the text. Closed when it goes.
class FileReader {
 public:
  explicit FileReader(FileServices& files) : files_(files) {}
  ~FileReader() { Close(); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  /// Opens the existing file at `path` as it is written; the result of the open.
  DosCode Open(std::string_view path);
  /// Opens a file the program wrote itself (or an earlier result), never through a link at
  /// its name: one planted there would swap in any file.
  DosCode OpenOwn(std::string_view path);
  /// Opens the very file that a listing showed (`HostListing::HostDirectory` and
  /// `HostName`), never a look-up of its shown or 8.3 name; the result of the open.
  DosCode OpenListed(std::string_view host_dir, std::string_view host_name);
  bool IsOpen() const { return handle_ >= 0; }
  /// Reads up to `count` bytes.
  ReadResult Read(void* buffer, std::size_t count);
  /// Reads up to `count` bytes while `watch` waits (the keyboard); `kReadGivenUp` when the
  /// user gave the read up, after which the reader is only to be closed.
  ReadResult Read(void* buffer, std::size_t count, platform::ReadWatch& watch);
  /// The size, the last changes and the identity of the open file.
  DosCode Stamp(platform::FileStamp& stamp);
  /// From now on every byte that comes from the file goes into `fingerprint` as well, once
  /// and in the file's order, whether it is read as lines or in blocks (not what a
  /// `FileWriter::CopyFrom` moves past the reader); until the next open.
  void FingerprintInto(platform::Fingerprint* fingerprint) { fingerprint_ = fingerprint; }
  /// From now on the text is read a few blocks ahead where the host can (on a thread of its
  /// own), so that reading and the work on what was read overlap; until the next open.
  void ReadAhead();

  /// True at the end of the text (a 1Ah byte, the end of the file, a failed read), or when
  /// the file is not open.
  bool AtEnd();
  /// The next piece of the current line, at most `limit` bytes (and never more than the
  /// reader's 1 MiB buffer); `line_ended` tells whether it ends the line. So a long line
  /// streams in pieces. The view stays valid until the next call on the reader.
  std::string_view ReadPiece(std::size_t limit, bool& line_ended);
  /// The next whole lines as the buffer holds them, at most `limit` bytes: each one ends
  /// with CR LF and holds no other CR and no 1Ah. Empty when the next line is no such line
  /// or does not fit; `ReadPiece` reads it then. The view stays valid until the next call.
  std::string_view ReadPlainLines(std::size_t limit);
  /// The next line's first `limit` bytes; `whole` tells whether that is all of it, else the
  /// rest waits to be read.
  std::string ReadLineStart(std::size_t limit, bool& whole);
  /// Skips what is left of the current line, up to and including its end.
  void SkipRestOfLine();
  /// The next line's first `limit` bytes; the rest of the line is skipped.
  std::string ReadLine(std::size_t limit = kUnlimited);
  /// Once a 1Ah byte has ended the text: whether anything but more 1Ah bytes and line ends
  /// follows it (text that the end mark cuts off). Reads on to find out.
  bool TextAfterEnd();
  /// The code of the read that ended the text early; 0 while every read went well.
  DosCode ReadError() const { return read_error_; }

  DosCode Close();

 private:
  friend DosCode OpenLongFile(FileReader& file, std::string_view name);
  friend class FileWriter;
  DosCode OpenAs(std::string_view path, platform::OpenKind kind);
  ReadResult ReadWith(void* buffer, std::size_t count, platform::ReadWatch* watch);
  /// Closes what is open and forgets what was read, before another open.
  void Restart();

  std::size_t Held() const { return end_ - begin_; }
  /// Reads until the buffer holds `wanted` bytes, or the file has no more.
  void Fill(std::size_t wanted);
  /// Where the next piece of at most `limit` bytes ends in the bytes held: at a CR, a 1Ah
  /// or the limit.
  std::size_t PieceEnd(std::size_t limit) const;
  /// Whether the bytes held tell how a piece that ends at `stop` ends its line.
  bool Decides(std::size_t stop) const;

  FileServices& files_;
  platform::Handle handle_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool file_end_ = false;  ///< nothing more comes from the file
  bool text_end_ = false;  ///< a 1Ah byte was met
  DosCode read_error_ = platform::kOk;
  platform::Fingerprint* fingerprint_ = nullptr;
  std::unique_ptr<platform::PatientWatch> ahead_;  ///< the wait of a reader that reads ahead
};

/// Opens the existing file `name` for reading under its full path; the result (`IoError`).
DosCode OpenLongFile(FileReader& file, std::string_view name);

}  // namespace korvaxi
