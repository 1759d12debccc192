// One attachment: the chosen file, streamed in large blocks, becomes its base64 part file.
#include "encode/attachment.h"

#include <cstring>
#include <string>
#include <vector>

#include "encode/base64.h"

namespace korvaxi {
namespace {

constexpr std::string_view kBusyTitle = "Datei wird kodiert";
// Whole lines per block, so a block that arrives in full leaves nothing over for the next.
constexpr std::size_t kBlockLines = 16384;
constexpr std::size_t kBlockBytes = kBlockLines * kLineBytes;
constexpr std::string_view kLineEnd = "\r\n";

enum class PartResult { kDone, kReadFailed, kWriteFailed };

bool WriteAll(FileServices& files, LongFile& out, const char* data, std::size_t size) {
  std::size_t done = BlockWrite(files, out, data, size);
  return files.IoError == 0 && done == size;
}

bool WriteText(FileServices& files, LongFile& out, std::string_view text) {
  return WriteAll(files, out, text.data(), text.size());
}

// The last line, shorter than 54 bytes or absent, and the closing empty line of a non-empty
// file.
std::size_t EncodeEnd(const std::uint8_t* rest, std::size_t count, bool any_bytes, char* out) {
  std::size_t size = 0;
  if (count > 0) {
    size = EncodeLine(rest, count, out);
    std::memcpy(out + size, kLineEnd.data(), kLineEnd.size());
    size += kLineEnd.size();
  }
  if (any_bytes) {
    std::memcpy(out + size, kLineEnd.data(), kLineEnd.size());
    size += kLineEnd.size();
  }
  return size;
}

// Reads the input to its end, however long it is now, and writes its base64 lines.
PartResult EncodeBody(EncodeContext& context, LongFile& in, LongFile& out,
                      std::uint64_t listed_size) {
  FileServices& files = context.files;
  std::vector<std::uint8_t> input(kBlockBytes);
  std::vector<char> output(kBlockLines * kFullLineSize + kFullLineSize + kLineEnd.size());
  std::size_t carry = 0;
  std::uint64_t bytes_read = 0;
  for (;;) {
    if (listed_size > 0) ShowProgress(context.screen, context.colours, bytes_read, listed_size);
    std::size_t got = BlockRead(files, in, input.data() + carry, kBlockBytes - carry);
    // A short read is the end of the file, not a fault.
    if (files.IoError != 0 && files.IoError != platform::kShortRead) {
      return PartResult::kReadFailed;
    }
    if (got == 0) break;
    bytes_read += got;
    std::size_t filled = carry + got;
    std::size_t lines = filled / kLineBytes;
    std::size_t size = EncodeFullLines(input.data(), lines, output.data());
    carry = filled - lines * kLineBytes;
    std::memmove(input.data(), input.data() + lines * kLineBytes, carry);
    if (!WriteAll(files, out, output.data(), size)) return PartResult::kWriteFailed;
  }
  std::size_t size = EncodeEnd(input.data(), carry, bytes_read > 0, output.data());
  if (size > 0 && !WriteAll(files, out, output.data(), size)) return PartResult::kWriteFailed;
  return PartResult::kDone;
}

// Writes the part file; a part that is not complete is removed again.
ErrorCode WritePartFile(EncodeContext& context, LongFile& in, const ChosenFile& chosen,
                        const std::string& header) {
  FileServices& files = context.files;
  LongFile out;
  OpenLongFile(files, out, PartFilePath(context.settings.TempDir, context.AttachmentCount), 2);
  if (files.IoError != 0) return ErrorCode::kPartNotCreated;
  PartResult result = PartResult::kWriteFailed;
  // The header's own lines end with CR LF; one more makes the empty line after it.
  if (WriteText(files, out, header) && WriteText(files, out, kLineEnd)) {
    result = EncodeBody(context, in, out, chosen.ChosenSize);
  }
  std::string written_path = out.path;
  CloseLongFile(files, out);
  if (result == PartResult::kDone && files.IoError != 0) result = PartResult::kWriteFailed;
  if (result == PartResult::kDone) return ErrorCode::kNone;
  files.fs.Delete(written_path);
  return result == PartResult::kReadFailed ? ErrorCode::kFileUnreadable
                                           : ErrorCode::kPartNotCreated;
}

// Only a plain file has an end that a read reaches; a FIFO or a device would hang the run.
bool IsPlainFile(FileServices& files, const std::string& path) {
  platform::EntryInfo info;
  platform::DosCode code = files.fs.Stat(path, info);
  if (code != platform::kOk) files.IoError = code;
  return code == platform::kOk && info.regular;
}

}  // namespace

std::string PartFilePath(std::string_view temp_dir, std::uint16_t attachment_count) {
  return AddBackslash(temp_dir) + "KVXMA" + NumberText(attachment_count) + ".TMP";
}

ErrorCode EncodeAttachment(EncodeContext& context, const ChosenFile& chosen) {
  ShowBusy(context.screen, context.colours, kBusyTitle);
  ErrorCode error = ErrorCode::kFileUnreadable;
  LongFile in;
  if (IsPlainFile(context.files, chosen.Path)) {
    OpenLongFile(context.files, in, chosen.Path, 0);
    if (context.files.IoError == 0) {
      error = WritePartFile(context, in, chosen,
                            BuildPartHeader(chosen.ChosenName, context.settings.MimeTypes));
      CloseLongFile(context.files, in);
    }
  }
  CloseWindow(context.screen);
  return error;
}

}  // namespace korvaxi
