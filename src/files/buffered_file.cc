// A file written line by line, reaching the disk in blocks of 2048 bytes.
#include "files/file_services.h"

namespace korvaxi {
namespace {

// Writes the waiting bytes as one block; a failed or short block marks the file failed.
void WriteBlock(FileServices& files, BufferedFile& file) {
  if (!file.failed) {
    BlockWrite(files, file.Target, file.Buffer.data(), file.Used);
    if (files.IoError != 0) {
      file.failed = true;
      file.error = files.IoError;
    }
  }
  file.Used = 0;
  file.Room = kBufferSize;
}

}  // namespace

void OpenBuffered(FileServices& files, BufferedFile& file, std::string_view path) {
  file.Used = 0;
  file.Room = kBufferSize;
  file.failed = false;
  file.error = 0;
  OpenLongFile(files, file.Target, path, 2);
}

void WriteBufferedLine(FileServices& files, BufferedFile& file, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  std::string_view rest = line;
  while (!rest.empty()) {
    std::size_t portion = std::min<std::size_t>(rest.size(), file.Room);
    std::copy_n(rest.data(), portion, file.Buffer.data() + file.Used);
    file.Used = static_cast<std::uint16_t>(file.Used + portion);
    file.Room = static_cast<std::uint16_t>(file.Room - portion);
    rest.remove_prefix(portion);
    if (file.Room == 0) WriteBlock(files, file);
  }
}

void CloseBuffered(FileServices& files, BufferedFile& file) {
  if (file.Used > 0) WriteBlock(files, file);
  CloseLongFile(files, file.Target);
  // A lost block must not be hidden by a close that went well.
  if (file.failed && files.IoError == 0) files.IoError = file.error;
}

}  // namespace korvaxi
