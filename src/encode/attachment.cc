// One attachment: the chosen file, streamed in large blocks, becomes its base64 part file.
#include "encode/attachment.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "encode/base64.h"
#include "encode/part_header.h"
#include "files/file_reader.h"
#include "files/file_writer.h"
#include "text/cp437.h"
#include "text/text_helpers.h"
#include "text/utf8_text.h"

namespace korvaxi {
namespace {

constexpr std::string_view kBusyTitle = "Datei wird kodiert";
// Whole lines per block, so a block that arrives in full leaves nothing over for the next.
constexpr std::size_t kBlockLines = 16384;
constexpr std::size_t kBlockBytes = kBlockLines * kLineBytes;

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

// While a block is read, the keyboard is watched: Esc gives the file up, also when the read
// never ends.
class EscapeWatch final : public platform::ReadWatch {
 public:
  explicit EscapeWatch(platform::BusyKeys& keys) : keys_(keys) {}
  bool Wait() override { return !keys_.WaitForWakeOrKey(kKeyEsc); }
  void Wake() override { keys_.Wake(); }

 private:
  platform::BusyKeys& keys_;
};

// The part's header as it is known before the file is read, and, for a text type, whether
// the bytes are UTF-8 beyond ASCII, which its content type must then say.
struct PartHeading {
  std::string content_type;
  std::string announced_name;
  std::string header;
  std::optional<Utf8Check> utf8;  ///< for a text type only
};

// Reads the input's first `size` bytes, the size it had when it was opened, and writes their
// base64 lines; `utf8` looks at every byte. An end before that is a file that changed.
EncodeResult EncodeBody(EncodeContext& context, FileReader& in, FileWriter& out, std::uint64_t size,
                        std::uint64_t listed_size, std::optional<Utf8Check>& utf8) {
  EscapeWatch watch(context.keys);
  std::vector<std::uint8_t> input(kBlockBytes);
  std::vector<char> output(kBlockLines * kFullLineSize + kFullLineSize + kLineEnd.size());
  std::size_t carry = 0;
  std::uint64_t bytes_read = 0;
  while (bytes_read < size) {
    if (listed_size > 0) ShowProgress(context.screen, context.colours, bytes_read, listed_size);
    // Blocks read ahead need no wait, where Esc would be seen: it is looked for at each one.
    if (context.keys.TakeTypedKey(kKeyEsc)) return EncodeResult::kCancelled;
    std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes - carry, size - bytes_read));
    ReadResult read = in.Read(input.data() + carry, wanted, watch);
    if (read.code == platform::kReadGivenUp) return EncodeResult::kCancelled;
    if (read.code == platform::kShortRead) return EncodeResult::kChanged;
    if (read.code != platform::kOk) return EncodeResult::kUnreadable;
    if (utf8) utf8->Add({reinterpret_cast<const char*>(input.data()) + carry, read.done});
    bytes_read += read.done;
    std::size_t filled = carry + read.done;
    std::size_t lines = filled / kLineBytes;
    std::size_t written = EncodeFullLines(input.data(), lines, output.data());
    carry = filled - lines * kLineBytes;
    std::memmove(input.data(), input.data() + lines * kLineBytes, carry);
    if (out.Write({output.data(), written}) != platform::kOk) return EncodeResult::kPartNotCreated;
  }
  if (listed_size > 0) ShowProgress(context.screen, context.colours, bytes_read, listed_size);
  std::size_t written = EncodeEnd(input.data(), carry, bytes_read > 0, output.data());
  if (out.Write({output.data(), written}) != platform::kOk) return EncodeResult::kPartNotCreated;
  return EncodeResult::kAttached;
}

// Writes a part file again under `header`, its base64 lines copied from the part file as it
// was written under `old_header` (the chosen file is not read again). On the way the first
// form lies beside it under the extension .UT8, which the clean-up of leftovers knows
// (KVXMA*.*).
DosCode RewriteUnderHeader(EncodeContext& context, const std::string& old_header,
                           const std::string& header) {
  const std::string& part = context.part_file;
  std::string aside = part.substr(0, part.rfind('.')) + ".UT8";
  context.files.RemoveOnSignal(aside);
  DosCode code = context.files.Replace(part, aside);
  if (code != platform::kOk) return code;
  FileReader first(context.files);
  FileWriter out(context.files);
  std::string skipped(old_header.size() + kLineEnd.size(), '\0');
  std::uint64_t copied = 0;
  code = first.OpenOwn(aside);
  if (code == platform::kOk) code = first.Read(skipped.data(), skipped.size()).code;
  if (code == platform::kOk) code = OpenLongFile(out, part);
  if (code == platform::kOk && out.Write(header) == platform::kOk) out.Write(kLineEnd);
  if (code == platform::kOk) out.CopyFrom(first, copied);
  DosCode closed = out.Close();
  if (code == platform::kOk) code = closed;
  first.Close();
  context.files.Delete(aside);
  return code;
}

// Writes the part file from the input as it was at `opened`; a part that is not complete is
// removed again, and so is one whose input changed meanwhile. A text part whose bytes proved
// to be UTF-8 beyond ASCII is written again under a header that says so.
EncodeResult WritePartFile(EncodeContext& context, FileReader& in, const ChosenFile& chosen,
                           const platform::FileStamp& opened, PartHeading& heading) {
  FileWriter out(context.files);
  context.part_file_code = OpenLongFile(out, context.part_file);
  if (context.part_file_code != platform::kOk) return EncodeResult::kPartNotCreated;
  EncodeResult result = EncodeResult::kPartNotCreated;
  // The header's own lines end with CR LF; one more makes the empty line after it.
  if (out.Write(heading.header) == platform::kOk && out.Write(kLineEnd) == platform::kOk) {
    result = EncodeBody(context, in, out, opened.size, chosen.ChosenSize, heading.utf8);
  }
  platform::FileStamp now;
  if (result == EncodeResult::kAttached &&
      (in.Stamp(now) != platform::kOk || !platform::UnchangedSince(opened, now))) {
    result = EncodeResult::kChanged;
  }
  DosCode IoError = out.Close();
  if (result == EncodeResult::kAttached && IoError == platform::kOk && heading.utf8 &&
      heading.utf8->IsUtf8BeyondAscii()) {
    IoError = RewriteUnderHeader(context, heading.header,
                                 PartHeaderOf(WithUtf8Charset(heading.content_type),
                                              heading.announced_name, context.boundary));
  }
  if (result == EncodeResult::kAttached && IoError != platform::kOk) {
    result = EncodeResult::kPartNotCreated;
  }
  // The writer keeps its first failure: that is the cause to tell.
  if (result == EncodeResult::kPartNotCreated) context.part_file_code = IoError;
  if (result != EncodeResult::kAttached) context.files.Delete(out.Path());
  return result;
}

// The part header: the content type by the name as listed (a text type waits for the bytes
// to tell whether they are UTF-8), the name the recipient is told.
PartHeading ChosenPartHeading(const EncodeContext& context, const ChosenFile& chosen) {
  PartHeading heading;
  heading.content_type =
      ContentTypeOf(chosen.ChosenName, context.settings.MimeTypes, context.settings.SystemTypes);
  heading.announced_name =
      chosen.AnnouncedName.empty() ? Cp437TextToUtf8(chosen.ChosenName) : chosen.AnnouncedName;
  heading.header = PartHeaderOf(heading.content_type, heading.announced_name, context.boundary);
  if (TakesCharset(heading.content_type)) heading.utf8.emplace();
  return heading;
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

ErrorCode ErrorOf(EncodeResult result) {
  switch (result) {
    case EncodeResult::kAttached:
    case EncodeResult::kCancelled:
      return ErrorCode::kNone;
    case EncodeResult::kUnreadable:
    case EncodeResult::kChanged:
      return ErrorCode::kFileUnreadable;
    case EncodeResult::kPartNotCreated:
      return ErrorCode::kPartNotCreated;
  }
  return ErrorCode::kPartNotCreated;
}

EncodeResult EncodeAttachment(EncodeContext& context, const ChosenFile& chosen) {
  ShowBusy(context.screen, context.colours, kBusyTitle);
  EncodeResult result = EncodeResult::kUnreadable;
  FileReader in(context.files);
  platform::FileStamp opened;
  if (OpenChosen(context.files, in, chosen) && in.Stamp(opened) == platform::kOk) {
    PartHeading heading = ChosenPartHeading(context, chosen);
    result = WritePartFile(context, in, chosen, opened, heading);
  }
  in.Close();
  // What was typed under the busy box was for it: Esc has been seen to, the rest goes, and
  // so does an Esc that came too late to give the file up.
  context.keys.DropTypedInput();
  CloseWindow(context.screen);
  return result;
}

}  // namespace korvaxi
