// One attachment: the chosen file, streamed in large blocks, becomes its base64 part file.
#include "encode/attachment.h"

#include <cstring>
#include <string>
#include <vector>

#include "encode/base64.h"
#include "encode/part_header.h"
#include "files/file_reader.h"
#include "files/file_writer.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

constexpr std::string_view kBusyTitle = "Datei wird kodiert";
// Whole lines per block, so a block that arrives in full leaves nothing over for the next.
constexpr std::size_t kBlockLines = 16384;
constexpr std::size_t kBlockBytes = kBlockLines * kLineBytes;
constexpr std::string_view kLineEnd = "\r\n";

enum class PartResult { kDone, kReadFailed, kWriteFailed };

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
PartResult EncodeBody(EncodeContext& context, FileReader& in, FileWriter& out,
                      std::uint64_t listed_size) {
  std::vector<std::uint8_t> input(kBlockBytes);
  std::vector<char> output(kBlockLines * kFullLineSize + kFullLineSize + kLineEnd.size());
  std::size_t carry = 0;
  std::uint64_t bytes_read = 0;
  for (;;) {
    if (listed_size > 0) ShowProgress(context.screen, context.colours, bytes_read, listed_size);
    ReadResult read = in.Read(input.data() + carry, kBlockBytes - carry);
    // A short read is the end of the file, not a fault.
    if (read.code != platform::kOk && read.code != platform::kShortRead) {
      return PartResult::kReadFailed;
    }
    std::size_t got = read.done;
    if (got == 0) break;
    bytes_read += got;
    std::size_t filled = carry + got;
    std::size_t lines = filled / kLineBytes;
    std::size_t size = EncodeFullLines(input.data(), lines, output.data());
    carry = filled - lines * kLineBytes;
    std::memmove(input.data(), input.data() + lines * kLineBytes, carry);
    if (out.Write({output.data(), size}) != platform::kOk) return PartResult::kWriteFailed;
  }
  std::size_t size = EncodeEnd(input.data(), carry, bytes_read > 0, output.data());
  if (out.Write({output.data(), size}) != platform::kOk) return PartResult::kWriteFailed;
  return PartResult::kDone;
}

// Writes the part file; a part that is not complete is removed again.
ErrorCode WritePartFile(EncodeContext& context, FileReader& in, const ChosenFile& chosen,
                        const std::string& header) {
  FileWriter out(context.files);
  if (OpenLongFile(out, PartFilePath(context.settings.TempDir, context.AttachmentCount)) !=
      platform::kOk)
    return ErrorCode::kPartNotCreated;
  PartResult result = PartResult::kWriteFailed;
  // The header's own lines end with CR LF; one more makes the empty line after it.
  if (out.Write(header) == platform::kOk && out.Write(kLineEnd) == platform::kOk) {
    result = EncodeBody(context, in, out, chosen.ChosenSize);
  }
  DosCode IoError = out.Close();
  if (result == PartResult::kDone && IoError != platform::kOk) result = PartResult::kWriteFailed;
  if (result == PartResult::kDone) return ErrorCode::kNone;
  context.files.Delete(out.Path());
  return result == PartResult::kReadFailed ? ErrorCode::kFileUnreadable
                                           : ErrorCode::kPartNotCreated;
}

// The part header: the content type by the name as listed, the name the recipient is told.
std::string ChosenPartHeader(const EncodeContext& context, const ChosenFile& chosen) {
  const std::vector<MimeTypeEntry>& types = context.settings.MimeTypes;
  if (chosen.AnnouncedName.empty())
    return BuildPartHeader(chosen.ChosenName, types, context.Boundary);
  return BuildPartHeader(chosen.ChosenName, chosen.AnnouncedName, types, context.Boundary);
}

// Only a plain file has an end that a read reaches; a FIFO or a device would hang the run.
bool IsPlainFile(FileServices& files, const std::string& path) {
  platform::EntryInfo info;
  return files.Status(path, info) == platform::kOk && info.regular;
}

// Opens the very file the selector listed; a file handed over without its host name only by
// its path, once it is found to be a plain file.
bool OpenChosen(FileServices& files, FileReader& in, const ChosenFile& chosen) {
  if (!chosen.HostName.empty())
    return in.OpenListed(chosen.HostDirectory, chosen.HostName) == platform::kOk;
  return IsPlainFile(files, chosen.Path) && OpenLongFile(in, chosen.Path) == platform::kOk;
}

}  // namespace

std::string PartFilePath(std::string_view temp_dir, std::uint16_t attachment_count) {
  return AddBackslash(temp_dir) + "KVXMA" + NumberText(attachment_count) + ".TMP";
}

ErrorCode EncodeAttachment(EncodeContext& context, const ChosenFile& chosen) {
  ShowBusy(context.screen, context.colours, kBusyTitle);
  ErrorCode error = ErrorCode::kFileUnreadable;
  FileReader in(context.files);
  if (OpenChosen(context.files, in, chosen)) {
    error = WritePartFile(context, in, chosen, ChosenPartHeader(context, chosen));
    in.Close();
  }
  CloseWindow(context.screen);
  return error;
}

}  // namespace korvaxi
