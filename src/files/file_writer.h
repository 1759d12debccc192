// Writing a file: bytes and CR LF lines through a large buffer, whole files copied in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/file_reader.h"
#include "files/file_services.h"

namespace korvaxi {

/// What ends every line the program writes.
inline constexpr std::string_view kLineEnd = "\r\n";
/// Bytes written at once from this many on go to the file as they are, past the buffer.
inline constexpr std::size_t kDirectWrite = 64 * 1024;

/// A file opened for writing. The first failure sticks: every later operation returns its
/// code and writes nothing more, so a file never silently lacks a piece in its middle.
/// Closed when it goes.
class FileWriter {
 public:
  explicit FileWriter(FileServices& files) : files_(files) {}
  ~FileWriter() { Close(); }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  /// Creates the file at `path` as it is written, or empties it; the result of the open.
  DosCode Create(std::string_view path);
  /// Creates the file at `path` as a new file that nobody else holds open, whatever stood
  /// at the name before; the result of the open.
  DosCode CreateNew(std::string_view path);
  /// Opens the file at `path` for writing at its end, creating it when it is missing.
  DosCode Append(std::string_view path);
  bool IsOpen() const { return handle_ >= 0; }
  /// The path the writer was last opened with (also when the open failed).
  const std::string& Path() const { return path_; }

  /// Writes `bytes` as they are (from `kDirectWrite` bytes on, at once).
  DosCode Write(std::string_view bytes);
  /// Writes `text` and CR LF.
  DosCode WriteLine(std::string_view text);
  /// Appends what is left of `source` (to the end of its file, 1Ah or not); `copied` grows
  /// by what arrived. Any failure, in reading or in writing, fails this file.
  DosCode CopyFrom(FileReader& source, std::uint64_t& copied);
  /// Writes out what waits and makes the file durable.
  DosCode Sync();
  /// Writes out what waits and closes; the first failure of this file, or the close's own.
  DosCode Close();

 private:
  friend DosCode OpenLongFile(FileWriter& file, std::string_view name);
  friend DosCode OpenNewLongFile(FileWriter& file, std::string_view name);
  DosCode Open(std::string_view path, platform::OpenKind kind);
  void Put(const char* data, std::size_t size);
  void Flush();

  FileServices& files_;
  platform::Handle handle_ = -1;
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  DosCode error_ = platform::kOk;
};

/// Creates (or empties) the file `name` under its full path, with an 8.3 name on a drive
/// without long names; the result (`IoError`).
DosCode OpenLongFile(FileWriter& file, std::string_view name);

}  // namespace korvaxi
