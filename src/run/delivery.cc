#include "run/delivery.h"

#include <cstdint>
#include <string>

#include "encode/attachment.h"
#include "platform/terminal/terminal_signals.h"
#include "run/console.h"
#include "run/header_rewriter.h"
#include "run/line_stream.h"
#include "run/message_frame.h"
#include "run/run_context.h"
#include "text/text_helpers.h"

namespace korvaxi {

namespace {

// Whether the file at `path` holds a line that is exactly `wanted`.
bool HoldsLine(FileServices& files, const std::string& path, const std::string& wanted) {
  FileReader reader(files);
  if (reader.Open(path) != platform::kOk) return false;
  while (!reader.AtEnd()) {
    bool whole = false;
    std::string start = reader.ReadLineStart(wanted.size() + 1, whole);
    if (whole && start == wanted) return true;
    if (!whole) reader.SkipRestOfLine();
  }
  return false;
}

// Appends the bytes of the file at `path`, one of the run's own, to `target`; false on any
// read or write failure.
bool AppendFile(FileServices& files, FileWriter& target, const std::string& path,
                std::uint64_t& copied) {
  FileReader source(files);
  return source.OpenOwn(path) == platform::kOk && target.CopyFrom(source, copied) == platform::kOk;
}

// Appends the part files that joined the text, each opened as the join found it.
bool AppendParts(FileServices& files, FileWriter& target, const std::vector<PartFile>& parts,
                 std::uint64_t& copied) {
  for (const PartFile& part : parts) {
    FileReader source(files);
    if (source.OpenOwn(part.Path) != platform::kOk ||
        target.CopyFrom(source, copied) != platform::kOk)
      return false;
  }
  return true;
}

// The earlier result that XP has not imported yet: true with `exists` when there is none or
// a plain file; false when it is there but cannot be looked at. A link there is no result of
// ours and is never read (it could lead to any file): the new message replaces the link.
bool EarlierResult(FileServices& files, const std::string& path, bool& exists) {
  platform::EntryInfo info;
  DosCode code = files.Status(path, info);
  exists = code == platform::kOk && !info.link;
  if (code == platform::kFileNotFound || (code == platform::kOk && info.link)) return true;
  return exists && info.regular;
}

// Writes the earlier result (if any), the header, the body and the closing line into the
// target and makes it durable; `written` is the path the target got.
bool WriteTarget(RunContext& run, const OutputFiles& out, bool earlier, std::string& written) {
  FileServices& files = run.files;
  FileWriter target(files);
  DosCode opened = OpenLongFile(target, out.Target);
  written = target.Path();
  if (opened != platform::kOk) return false;
  std::uint64_t before_body = 0, body = 0;
  bool ok = (!earlier || AppendFile(files, target, out.Result, before_body)) &&
            AppendFile(files, target, run.work.Head1, before_body) &&
            AppendFile(files, target, run.work.Body, body) &&
            AppendParts(files, target, run.state.Parts, body);
  // LEN was computed from the sizes of the text and the parts: the copy must have moved
  // exactly that.
  ok = ok && body == run.state.BodySize;
  ok = ok && target.Write(ClosingLine(run.state.Boundary)) == platform::kOk &&
       target.Sync() == platform::kOk;
  return target.Close() == platform::kOk && ok;
}

}  // namespace

bool JoinParts(RunContext& run) {
  // The parts go from their own files straight into the import file after the text, so
  // the text's work file is not copied through once more. It is still opened as for
  // appending: what cannot be written to (a link put in its place) fails the join.
  FileWriter body(run.files);
  if (body.Append(run.work.Body) != platform::kOk) return false;
  OpenNoticeBox(run, kWaitNotice);
  RunState& state = run.state;
  state.Parts.clear();
  bool ok = true;
  for (std::uint16_t n = 1; n <= state.AttachmentCount; ++n) {
    std::string path = PartFilePath(run.work.TempDir, n);
    FileReader part(run.files);
    // Only the part whose encoding failed (the last; its error ended the choice) is missing
    // rightly; any other that cannot be read would drop an attachment without a word.
    bool encoded = n < state.AttachmentCount || state.Error == ErrorCode::kNone;
    if (part.OpenOwn(path) != platform::kOk) {
      if (encoded) ok = false;
      continue;
    }
    platform::EntryInfo info;
    if (run.files.Status(path, info) != platform::kOk) {
      ok = false;
      continue;
    }
    state.Parts.push_back(PartFile{std::move(path), info.size});
  }
  ok = body.Close() == platform::kOk && ok;
  CloseWindow(run.screen);
  return ok;
}

bool FindBoxName(RunContext& run) {
  RunState& state = run.state;
  if (!state.BoxName.empty()) return true;
  std::string directory = AddBackslash(run.files.CurrentDirectory());
  std::vector<platform::EntryInfo> boxes;
  for (platform::EntryInfo& entry : FindEntries(run.files, directory + "*.PP")) {
    if (entry.regular) boxes.push_back(std::move(entry));
  }
  for (const platform::EntryInfo& entry : boxes) {
    if (entry.name.size() <= 3) continue;
    std::string box = entry.name.substr(0, entry.name.size() - 3);
    if (!IsPlainBoxName(box)) continue;
    // A message without a MID line matches no box line; only a single box can then be meant.
    bool match = state.OldMidLine.empty()
                     ? boxes.size() == 1
                     : HoldsLine(run.files, directory + entry.name, state.OldMidLine);
    if (match) {
      state.BoxName = box;
      return true;
    }
  }
  return false;
}

bool WriteLengthHeader(RunContext& run) {
  platform::EntryInfo body;
  if (run.files.Status(run.work.Body, body) != platform::kOk) return false;
  RunState& state = run.state;
  state.BodySize = body.size;
  for (const PartFile& part : state.Parts) state.BodySize += part.Size;
  state.LenCorrection +=
      static_cast<std::int64_t>(state.BodySize + LenConstant(run.settings, state.Boundary));
  const std::string len_line = "LEN: " + NumberText(state.LenCorrection);
  FileReader reader(run.files);
  FileWriter writer(run.files);
  if (reader.OpenOwn(run.work.Head) != platform::kOk ||
      writer.Create(run.work.Head1) != platform::kOk)
    return false;
  while (!reader.AtEnd()) {
    bool whole = false;
    std::string start = reader.ReadLineStart(kPieceSize, whole);
    if (BeginsWith(start, "LEN")) {
      writer.WriteLine(len_line);
      if (!whole) reader.SkipRestOfLine();
      continue;
    }
    FinishLine(reader, writer, start, whole);
  }
  bool read_ok = reader.ReadError() == platform::kOk;
  return writer.Close() == platform::kOk && read_ok;
}

bool DeliverMessage(RunContext& run) {
  const std::string& import_dir = run.settings.AutoexecDir;
  // No import directory: the message must never land in a drive's root, where XP won't look.
  if (import_dir.empty()) return false;
  FileServices& files = run.files;
  OutputFiles out = MakeOutputFiles(import_dir, run.state.BoxName);
  bool earlier = false;
  std::string written = out.Target;
  files.RemoveOnSignal(out.Target);
  if (!EarlierResult(files, out.Result, earlier) || !WriteTarget(run, out, earlier, written)) {
    files.Delete(written);
    return false;
  }
  // From the rename on, XP's message goes with it: a signal waits until both are done, so
  // that none leaves the message delivered and kept at once.
  platform::FatalSignalsHeld hold;
  if (files.Replace(written, out.Result) != platform::kOk) {
    files.Delete(written);
    return false;
  }
  if (files.SyncDirectory(import_dir) != platform::kOk) return false;
  DosCode removed = files.Delete(run.work.Message);
  run.state.MessageLeftBehind = removed != platform::kOk && removed != platform::kFileNotFound;
  return true;
}

void KeepMessage(RunContext& run, std::string_view reason) {
  DeleteWorkFiles(run);
  WriteConsoleLine(run.terminal, reason);
  WriteConsoleLine(run.terminal, "Die Nachricht bleibt erhalten: " + run.work.Message);
  PromptForAnyKey(run.terminal);
}

}  // namespace korvaxi
