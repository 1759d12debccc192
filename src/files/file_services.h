// File services: long-name aware opening and searching, path helpers, the buffered line
// writer and the text channels, all over the host layer's `FileSystem`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/file_system.h"
#include "text/short_text.h"

namespace korvaxi {

/// The run-wide results of the file services.
struct FileServices {
  explicit FileServices(platform::FileSystem& fs_in) : fs(fs_in) {}

  platform::FileSystem& fs;
  std::uint16_t IoError = 0;    ///< result of the last file operation, a DOS code or 100/101
  std::uint16_t DosResult = 0;  ///< result of the last search, search close or attribute call
  std::uint8_t OpenMode = 2;    ///< DOS open mode for later opens of existing files
  std::uint16_t pending = 0;    ///< result waiting for `CaptureIoError`
};

// ---- Long-name detection and file opening ----

/// Stores the pending result of the last file operation in `IoError` and clears it.
void CaptureIoError(FileServices& files);
/// Whether the drive `letter` offers long names.
bool DriveHasLongNames(FileServices& files, char letter);

/// A byte-oriented file bound to a path.
struct LongFile {
  std::string path;  ///< the DOS path the file is bound to
  platform::Handle handle = -1;
  bool IsOpen() const { return handle >= 0; }
};

/// Mode 0 opens an existing file for reading, mode 2 creates or empties one for writing;
/// the outcome is in `IoError`.
void OpenLongFile(FileServices& files, LongFile& file, std::string_view name, int mode);
/// Closes the file; the outcome is in `IoError`.
void CloseLongFile(FileServices& files, LongFile& file);
/// Reads up to `count` bytes; `IoError` is 0, 100 when fewer arrived, or the DOS code.
std::size_t BlockRead(FileServices& files, LongFile& file, void* buffer, std::size_t count);
/// Writes `count` bytes; `IoError` is 0, 101 when fewer were written, or the DOS code.
std::size_t BlockWrite(FileServices& files, LongFile& file, const void* buffer, std::size_t count);
/// The full drive-and-directory path of `name`, keeping the caller's letter case where it can.
std::string FullPath(FileServices& files, std::string_view name);
/// Turns a file name (without directory) into a valid 8.3 name, in place.
void MakeShortName(std::string& name);
/// Whether `ch` may stand in an 8.3 name.
/// Removes / * ? " < > and every colon past the drive's from `path`, in place.
void StripInvalidChars(std::string& path);

// ---- Directory search and attributes ----

/// The state of one directory search, owned by the caller.
struct LongSearchRec {
  std::uint32_t Attributes = 0;  ///< attribute byte of the found entry, zero-extended
  std::uint64_t Size = 0;        ///< size of the found entry
  std::string FoundName;         ///< long name, or the 8.3 name on a drive without long names
  platform::Handle SearchHandle = -1;
  bool LongSearchOpen = false;
  platform::Handle dos_search = -1;  ///< the DOS branch's search, when one is running
  std::uint8_t required = 0;         ///< attribute bits a long-name match must have
};

/// Starts a search for `path` (directory and wildcard name); the outcome is in `DosResult`.
void FindFirstLong(FileServices& files, std::string_view path, std::uint16_t mask,
                   LongSearchRec& search);
/// The next match; `DosResult` 18 when there is none.
void FindNextLong(FileServices& files, LongSearchRec& search);
/// Ends a search and releases its handle.
void FindCloseLong(FileServices& files, LongSearchRec& search);
/// True when `path` (with or without a trailing backslash) names an existing directory.
bool DirectoryExists(FileServices& files, std::string_view path);

// ---- Path and name helpers ----
// Each result is cut to `capacity`; the defaults are the program's own limits.

/// `path` with one trailing backslash.
std::string AddBackslash(std::string_view path, std::size_t capacity = kUnlimited);
/// `path` without a trailing backslash; a text of three characters stays as it is.
std::string RemoveBackslash(std::string_view path);
/// The text up to and including the last backslash; empty without one.
std::string DirectoryPart(std::string_view path);
/// The text after the last backslash.
std::string NamePart(std::string_view path, std::size_t capacity = kUnlimited);
/// The text after the last dot; empty without a dot.
std::string ExtensionPart(std::string_view name, std::size_t capacity = kUnlimited);

// ---- Buffered output file ----

inline constexpr std::size_t kBufferSize = 2048;

/// A file being written line by line through a 2048-byte buffer.
struct BufferedFile {
  LongFile Target;
  std::array<std::uint8_t, kBufferSize> Buffer{};
  std::uint16_t Used = 0;
  std::uint16_t Room = kBufferSize;
  bool failed = false;      ///< a block write failed or was short; the file is incomplete
  std::uint16_t error = 0;  ///< the code of the first failed block write
};

/// Creates (or empties) the file at `path`; the outcome is in `IoError`.
void OpenBuffered(FileServices& files, BufferedFile& file, std::string_view path);
/// Appends `text` and CR LF.
void WriteBufferedLine(FileServices& files, BufferedFile& file, std::string_view text);
/// Writes what waits in the buffer and closes the file.
void CloseBuffered(FileServices& files, BufferedFile& file);

// ---- Text channels ----
// Lines end at CR (an LF right after it is skipped; a lone LF belongs to the line), the byte
// 1Ah ends the file, and every written line ends with CR LF.

/// Reads a text file line by line.
class TextReader {
 public:
  explicit TextReader(FileServices& files) : files_(files) {}
  ~TextReader() { Close(); }
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// Opens an existing file; false (and the code in `IoError`) when it cannot be opened.
  bool Open(std::string_view path);
  bool IsOpen() const { return handle_ >= 0; }
  /// True at the end of the file (or of its text at a 1Ah byte), or when it is not open.
  bool AtEnd();
  /// Reads the next line, keeping its first `limit` bytes and skipping the rest.
  std::string ReadLine(std::size_t limit = kUnlimited);
  /// Reads the next piece of the current line, at most `limit` bytes; `line_ended` tells
  /// whether the piece ends the line. So a long line streams without being held whole.
  std::string ReadPiece(std::size_t limit, bool& line_ended);
  /// Goes back to the start of the file.
  void Rewind();
  void Close();

 private:
  bool Fill();

  FileServices& files_;
  platform::Handle handle_ = -1;
  std::string path_;
  std::array<char, 65536> buffer_{};
  std::size_t begin_ = 0, end_ = 0;
  bool at_text_end_ = false;
};

/// Writes a text file line by line.
class TextWriter {
 public:
  explicit TextWriter(FileServices& files) : files_(files) {}
  ~TextWriter() { Close(); }
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  /// Creates or empties the file; false (and the code in `IoError`) when it cannot.
  bool Create(std::string_view path);
  /// Opens an existing file for writing at its end (creates it when missing).
  bool Append(std::string_view path);
  bool IsOpen() const { return handle_ >= 0; }
  /// Writes `text` and CR LF.
  void WriteLine(std::string_view text);
  /// Writes `bytes` as they are.
  void Write(std::string_view bytes);
  /// Writes out what waits and makes the file durable; false when anything failed.
  bool Sync();
  /// Writes out what waits and closes; false when any write so far failed.
  bool Close();
  /// True once a write failed or was short.
  bool Failed() const { return failed_; }

 private:
  bool Open(std::string_view path, platform::OpenKind kind);
  void Flush();

  FileServices& files_;
  platform::Handle handle_ = -1;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace korvaxi
