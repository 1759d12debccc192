#include "run/delivery.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "encode/attachment.h"
#include "files/long_files.h"
#include "platform/fs/fingerprint.h"
#include "platform/terminal/fatal_signals.h"
#include "run/console.h"
#include "run/header_rewriter.h"
#include "run/import_file_scan.h"
#include "run/journal.h"
#include "run/line_stream.h"
#include "run/message_frame.h"
#include "run/run_context.h"
#include "text/text_helpers.h"

namespace korvaxi {

namespace {

// Appends the whole file at `path`, one of the run's own, to `target`; `size` is what it
// must hold, when given (LEN counted it); `copied` grows by what it held.
FileFailure AppendFile(FileServices& files, FileWriter& target, const std::string& path,
                       std::uint64_t& copied, const std::uint64_t* size = nullptr) {
  FileReader source(files);
  if (DosCode code = source.OpenOwn(path)) return FailureOf(FileAction::kRead, code, path);
  std::uint64_t moved = 0;
  DosCode code = target.CopyFrom(source, moved);
  copied += moved;
  if (code != platform::kOk)
    return FailureOf(code == platform::kShortWrite ? FileAction::kWrite : FileAction::kCopy, code,
                     target.Path(), path);
  // The file changed since it was measured: the message would not be what LEN says.
  if (size != nullptr && moved != *size) return {FileAction::kChanged, platform::kOk, path, {}};
  return {};
}

// Copies the header's work file `path` into `target` with its bytes into `fingerprint` too,
// a `len_line` put in before the header's empty line.
FileFailure AppendHeader(FileServices& files, FileWriter& target, const std::string& path,
                         std::string_view len_line, platform::Fingerprint& fingerprint) {
  FileReader source(files);
  if (DosCode code = source.OpenOwn(path)) return FailureOf(FileAction::kRead, code, path);
  source.FingerprintInto(&fingerprint);
  DosCode read = platform::kOk;
  if (len_line.empty()) {
    auto block = std::make_unique_for_overwrite<char[]>(platform::kCopyBlock);
    for (ReadResult got; got.code == platform::kOk;) {
      got = source.Read(block.get(), platform::kCopyBlock);
      if (got.code != platform::kShortRead) read = got.code;
      target.Write(std::string_view(block.get(), got.done));
    }
  } else {
    // The work file's lines all end with CR LF, so lines copied as lines are its bytes.
    auto put = [&](std::string_view bytes) {
      target.Write(bytes);
      fingerprint.Add(bytes);
    };
    source.FingerprintInto(nullptr);
    bool line_start = true;
    while (!source.AtEnd()) {
      bool ended = false;
      std::string_view piece = source.ReadPiece(kPieceSize, ended);
      if (line_start && ended && piece.empty() && !len_line.empty()) {
        put(len_line);
        put(kLineEnd);
        len_line = {};
      }
      put(piece);
      if (ended) put(kLineEnd);
      line_start = ended;
    }
    read = source.ReadError();
  }
  if (read != platform::kOk) return FailureOf(FileAction::kRead, read, path);
  return FailureOf(FileAction::kWrite, target.Write({}), target.Path());
}

// What stands at <Box>.IPS before the new message is added.
enum class Earlier {
  kNone,     ///< nothing, or a link that is no result of ours
  kWhole,    ///< an earlier result that ends where its last message ends
  kDamaged,  ///< an earlier result whose LEN lines promise more or other than it holds
};

// Reads the earlier result through as XP would import it.
FileFailure ScanEarlierResult(FileServices& files, const std::string& path, Earlier& earlier) {
  FileReader reader(files);
  if (DosCode code = reader.OpenOwn(path)) return FailureOf(FileAction::kRead, code, path);
  ImportFileScan scan;
  auto block = std::make_unique_for_overwrite<char[]>(platform::kCopyBlock);
  for (;;) {
    ReadResult got = reader.Read(block.get(), platform::kCopyBlock);
    if (got.code != platform::kOk && got.code != platform::kShortRead)
      return FailureOf(FileAction::kRead, got.code, path);
    scan.Feed(std::string_view(block.get(), got.done));
    if (got.done == 0) break;
  }
  earlier = scan.EndsOnBoundary() ? Earlier::kWhole : Earlier::kDamaged;
  return {};
}

// The earlier result that XP has not imported yet. A link there is no result of ours and is
// never read (it could lead to any file), nor is a file with a second name elsewhere: the
// new message replaces the name, and the file it led to stays as it is.
FileFailure LookAtEarlierResult(FileServices& files, const std::string& path, Earlier& earlier) {
  earlier = Earlier::kNone;
  platform::EntryInfo info;
  DosCode code = files.Status(path, info);
  if (code == platform::kFileNotFound) return {};
  if (code != platform::kOk) return FailureOf(FileAction::kRead, code, path);
  if (info.link || info.names > 1) return {};
  if (!info.regular) return FailureOf(FileAction::kRead, platform::kAccessDenied, path);
  return ScanEarlierResult(files, path, earlier);
}

// The lock of the import directory while it lives: runs that deliver into one directory take
// turns from reading the earlier result to the rename, so that neither replaces the other's
// message nor appends to a half-made one. The host holds the locked directory open all that
// time and works in it, also should its name come to lead elsewhere (`Replaced`).
class ImportLock {
 public:
  ImportLock(FileServices& files, std::string_view directory)
      : files_(files), code_(files.WaitForDirectoryLock(directory, lock_)) {}
  ~ImportLock() {
    if (code_ == platform::kOk) files_.UnlockDirectory(lock_);
  }
  ImportLock(const ImportLock&) = delete;
  ImportLock& operator=(const ImportLock&) = delete;
  DosCode code() const { return code_; }
  /// Whether the directory's name now leads to another one than the one locked: what the run
  /// put there would be in a directory that XP no longer reads.
  bool Replaced() const { return code_ == platform::kOk && files_.DirectoryReplaced(lock_); }

 private:
  FileServices& files_;
  platform::Handle lock_ = -1;
  DosCode code_;
};

// Where the new message went into the target, and the fingerprint of its header.
struct Placed {
  std::uint64_t offset = 0;  ///< the earlier result's bytes in front of it
  std::uint64_t length = 0;
  std::uint64_t header_size = 0;
  std::uint64_t header_hash = 0;
};

// Notes in the journal, before the rename, what is about to be delivered: the fingerprint of
// XP's message as it was read, and the place and header of the message in the result. A
// message whose MID line was not renewed (none, or one too long to hold) gets no journal: its
// header need not differ from an earlier one's. Nor does a message removed since it was read:
// no later run can be given it again, and the work files are now its only copy, so it is
// delivered as ever.
FileFailure NoteDelivery(RunContext& run, const std::string& result, const Placed& placed) {
  FileServices& files = run.files;
  files.Delete(run.work.Journal);
  if (run.state.Header.MidLine.empty()) return {};
  platform::EntryInfo info;
  if (files.Status(run.work.Message, info) == platform::kFileNotFound) return {};
  const MessageRead& read = run.state.Read;
  Journal journal{result,        read.Size,          read.Fingerprint,   placed.offset,
                  placed.length, placed.header_size, placed.header_hash, {}};
  files.RemoveOnSignal(run.work.Journal);
  return WriteJournal(files, run.work.Journal, journal);
}

// Whether `path` names a <Box>.IPS in the import directory, as every journal of ours does.
bool InImportDirectory(RunContext& run, const std::string& path) {
  const std::string& import_dir = run.settings.AutoexecDir;
  return !import_dir.empty() &&
         UpperText(DirectoryPart(path)) == UpperText(AddBackslash(import_dir)) &&
         UpperText(ExtensionPart(path)) == "IPS" && NamePart(path).size() > 4;
}

// Writes the earlier result (if any), the header, the body and the closing line into the
// target and makes it durable; `written` is the path the target got, `placed` where the new
// message stands in it. A message without a LEN line that follows an earlier result gets one:
// XP could not tell where the earlier one ends otherwise.
FileFailure WriteTarget(RunContext& run, const OutputFiles& out, bool earlier, std::string& written,
                        Placed& placed) {
  FileServices& files = run.files;
  FileWriter target(files);
  // Another program may still hold a file at the name open: ours is a new one.
  DosCode opened = OpenNewLongFile(target, out.Target);
  written = target.Path();
  if (opened != platform::kOk) return FailureOf(FileAction::kCreate, opened, written);
  const RunState& state = run.state;
  FileFailure failure;
  if (earlier) failure = AppendFile(files, target, out.Result, placed.offset);
  platform::Fingerprint header;
  std::string len_line =
      earlier && !state.Delivered.HadLenLine ? state.Delivered.LenLine : std::string();
  if (!failure.Failed()) failure = AppendHeader(files, target, run.work.Head1, len_line, header);
  placed.header_size = header.Size();
  placed.header_hash = header.Value();
  placed.length = header.Size();
  // LEN was computed from the sizes of the text and the parts: each must still be as big.
  if (!failure.Failed())
    failure = AppendFile(files, target, run.work.Body, placed.length, &state.Delivered.TextSize);
  for (const PartFile& part : state.Delivered.Parts) {
    if (failure.Failed()) break;
    failure = AppendFile(files, target, part.Path, placed.length, &part.Size);
  }
  if (!failure.Failed()) {
    const std::string closing = ClosingLine(state.Boundary);
    failure = FailureOf(FileAction::kWrite, target.Write(closing), written);
    placed.length += closing.size();
  }
  if (!failure.Failed()) failure = FailureOf(FileAction::kWrite, target.Sync(), written);
  DosCode closed = target.Close();
  if (!failure.Failed()) failure = FailureOf(FileAction::kWrite, closed, written);
  return failure;
}

// What stands at the name of XP's message at delivery.
enum class MessageNow {
  kAsRead,    ///< the message the run read
  kGone,      ///< nothing: someone removed it meanwhile
  kReplaced,  ///< another file, or the file written anew with other bytes
};

// Whether XP's message is still the one the run read: the same file, its status unchanged
// since it was opened; or, when its status changed (touched, its mode set, written anew), the
// same bytes.
MessageNow LookAtMessage(RunContext& run) {
  FileServices& files = run.files;
  const MessageRead& read = run.state.Read;
  {
    FileReader reader(files);
    DosCode code = reader.Open(run.work.Message);
    if (code == platform::kFileNotFound) return MessageNow::kGone;
    platform::FileStamp now;
    if (code == platform::kOk && reader.Stamp(now) == platform::kOk && now.inode != 0 &&
        now.device == read.Stamp.device && now.inode == read.Stamp.inode &&
        now.changed_ns == read.Stamp.changed_ns && now.size == read.Stamp.size)
      return MessageNow::kAsRead;
  }
  std::uint64_t size = 0, hash = 0;
  FileFailure failure = FingerprintFile(files, run.work.Message, size, hash);
  if (failure.code == platform::kFileNotFound) return MessageNow::kGone;
  if (!failure.Failed() && size == read.Size && hash == read.Fingerprint)
    return MessageNow::kAsRead;
  return MessageNow::kReplaced;
}

// After the rename: XP's message goes, unless another file took its place meanwhile, which
// stays as it is; the journal goes once nothing is left for it to settle.
DeliveryResult RemoveXpsMessage(RunContext& run, DosCode directory_synced) {
  FileServices& files = run.files;
  const std::string& journal = run.work.Journal;
  MessageNow now = LookAtMessage(run);
  run.state.Delivered.MessageReplaced = now == MessageNow::kReplaced;
  // The result is there and XP will import it; only its surviving a crash is in doubt. The
  // journal stays, so that a run that is given the message again removes it, should the
  // result be there; a message removed or replaced leaves no copy, and the journal nothing
  // to match.
  if (directory_synced != platform::kOk) {
    bool copy_kept = now == MessageNow::kAsRead;
    if (!copy_kept) files.Delete(journal);
    return {Delivery::kUnconfirmed,
            FailureOf(FileAction::kSyncDirectory, directory_synced, run.settings.AutoexecDir),
            copy_kept};
  }
  if (now == MessageNow::kReplaced) {
    files.Delete(journal);
    return {Delivery::kDelivered, {}};
  }
  DosCode removed = files.Delete(run.work.Message);
  run.state.Delivered.MessageLeftBehind =
      removed != platform::kOk && removed != platform::kFileNotFound;
  if (!run.state.Delivered.MessageLeftBehind) files.Delete(journal);
  return {Delivery::kDelivered, {}};
}

// Whether XP's message is the one the journal notes, and the noted result still holds what
// was delivered; a journal of the first format by its FNV-1a hash and the delivered MID line.
bool NotedDeliveryStands(RunContext& run, const Journal& journal) {
  FileServices& files = run.files;
  const bool first_format = !journal.MidLine.empty();
  std::uint64_t size = 0, hash = 0;
  if (!InImportDirectory(run, journal.Result) ||
      FingerprintFile(files, run.work.Message, size, hash, first_format).Failed() ||
      size != journal.MessageSize || hash != journal.MessageHash)
    return false;
  return first_format ? FileHoldsLine(files, journal.Result, journal.MidLine, true)
                      : HoldsDelivery(files, journal.Result, journal);
}

}  // namespace

FileFailure JoinParts(RunContext& run) {
  // The parts go from their own files straight into the import file after the text, so
  // the text's work file is not copied through once more. It is still opened as for
  // appending: what cannot be written to (a link put in its place) fails the join.
  FileWriter body(run.files);
  if (DosCode code = body.Append(run.work.Body))
    return FailureOf(FileAction::kCreate, code, run.work.Body);
  OpenNoticeBox(run, kWaitNotice);
  RunState& state = run.state;
  state.Delivered.Parts.clear();
  FileFailure failure;
  const std::vector<AttachedFile>& attached = state.Choice.Attached.Files;
  for (std::size_t i = 0; i < attached.size() && !failure.Failed(); ++i) {
    const std::string& path = attached[i].PartPath;
    FileReader part(run.files);
    // Only the part whose encoding failed (the last; its error ended the choice) is missing
    // rightly; any other that cannot be read would drop an attachment without a word.
    bool encoded = i + 1 < attached.size() || state.Error == ErrorCode::kNone;
    if (DosCode code = part.OpenOwn(path)) {
      if (encoded) failure = FailureOf(FileAction::kRead, code, path);
      continue;
    }
    platform::EntryInfo info;
    if (DosCode code = run.files.Status(path, info)) {
      failure = FailureOf(FileAction::kMeasure, code, path);
      continue;
    }
    state.Delivered.Parts.push_back(PartFile{path, info.size});
  }
  DosCode closed = body.Close();
  if (!failure.Failed()) failure = FailureOf(FileAction::kWrite, closed, run.work.Body);
  CloseWindow(run.screen);
  return failure;
}

bool FindBoxName(RunContext& run) {
  RunState& state = run.state;
  if (!state.Header.BoxName.empty()) return true;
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
    bool match = state.Header.OldMidLine.empty()
                     ? boxes.size() == 1
                     : FileHoldsLine(run.files, directory + entry.name, state.Header.OldMidLine);
    if (match) {
      state.Header.BoxName = box;
      return true;
    }
  }
  return false;
}

bool TargetIsOwnFile(RunContext& run) {
  const std::string& import_dir = run.settings.AutoexecDir;
  platform::EntryInfo import_info;
  if (import_dir.empty() || run.files.Status(import_dir, import_info) != platform::kOk)
    return false;
  // Names are matched as the host matches them, without regard to case, and on a drive
  // without long names as the 8.3 name the file would get.
  bool long_names = DriveHasLongNames(run.files, import_dir[0]);
  OutputFiles out = MakeOutputFiles(import_dir, run.state.Header.BoxName);
  std::vector<std::string> forms;
  for (const std::string* path : {&out.Target, &out.Result}) {
    forms.push_back(UpperText(NamePart(*path)));
    forms.push_back(forms.back());
    if (!long_names) MakeShortName(forms.back());
  }
  // Each of the run's own files, in whatever directory it lies: a name of the import
  // directory's that is one of them there would be written over.
  auto in_import_dir = [&](const std::string& path) {
    platform::EntryInfo info;
    return run.files.Status(RemoveBackslash(DirectoryPart(path)), info) == platform::kOk &&
           platform::SameEntry(info, import_info);
  };
  for (const std::string& own : run.work.OwnFiles()) {
    if (in_import_dir(own) &&
        std::find(forms.begin(), forms.end(), UpperText(NamePart(own))) != forms.end())
      return true;
  }
  // The part files: KVXMA*.* takes them all.
  return in_import_dir(run.work.PartPattern) &&
         std::any_of(forms.begin(), forms.end(),
                     [](const std::string& form) { return BeginsWith(form, kPartPrefix); });
}

MessageSize MeasureMessage(RunContext& run) {
  MessageSize size;
  const RunState& state = run.state;
  platform::EntryInfo head, body;
  if (state.Header.LenLineTooLong || run.files.Status(run.work.Head, head) != platform::kOk ||
      run.files.Status(run.work.Body, body) != platform::kOk ||
      head.size < state.Header.LenLineBytes) {
    return size;
  }
  // The header without the lines that the true LEN line replaces, as RewriteHeader noted them.
  size.Fixed =
      head.size - state.Header.LenLineBytes + body.size + ClosingLine(state.Boundary).size();
  size.LenLines = state.Header.LenLines;
  size.LenBase = state.Header.LenCorrection +
                 static_cast<std::int64_t>(body.size + LenConstant(run.settings, state.Boundary));
  size.Known = true;
  return size;
}

FileFailure WriteLengthHeader(RunContext& run) {
  platform::EntryInfo body;
  if (DosCode code = run.files.Status(run.work.Body, body))
    return FailureOf(FileAction::kMeasure, code, run.work.Body);
  RunState& state = run.state;
  state.Delivered.TextSize = body.size;
  state.Delivered.BodySize = body.size;
  for (const PartFile& part : state.Delivered.Parts) state.Delivered.BodySize += part.Size;
  const std::int64_t len = state.Header.LenCorrection +
                           static_cast<std::int64_t>(state.Delivered.BodySize +
                                                     LenConstant(run.settings, state.Boundary));
  state.Delivered.LenLine = std::string(kLenLineStart) + NumberText(len);
  state.Delivered.HadLenLine = false;
  const std::string& len_line = state.Delivered.LenLine;
  FileReader reader(run.files);
  FileWriter writer(run.files);
  if (DosCode code = reader.OpenOwn(run.work.Head))
    return FailureOf(FileAction::kRead, code, run.work.Head);
  if (DosCode code = writer.Create(run.work.Head1))
    return FailureOf(FileAction::kCreate, code, run.work.Head1);
  while (!reader.AtEnd()) {
    bool whole = false;
    std::string start = reader.ReadLineStart(kPieceSize, whole);
    if (IsLenLine(start)) {
      state.Delivered.HadLenLine = true;
      writer.WriteLine(len_line);
      if (!whole) reader.SkipRestOfLine();
      continue;
    }
    FinishLine(reader, writer, start, whole);
  }
  DosCode closed = writer.Close();
  if (DosCode code = reader.ReadError()) return FailureOf(FileAction::kRead, code, run.work.Head);
  return FailureOf(FileAction::kWrite, closed, run.work.Head1);
}

DeliveryResult DeliverMessage(RunContext& run) {
  const std::string& import_dir = run.settings.AutoexecDir;
  // No import directory: the message must never land in a drive's root, where XP won't look.
  if (import_dir.empty()) return {Delivery::kNoImportDirectory, {}};
  FileServices& files = run.files;
  OutputFiles out = MakeOutputFiles(import_dir, run.state.Header.BoxName);
  Earlier earlier = Earlier::kNone;
  std::string written = out.Target;
  // A host that cannot lock the directory at all (a network file system without locks)
  // delivers without, as the temporary directory's lock does; a missing directory fails
  // below with its own cause.
  ImportLock lock(files, import_dir);
  if (lock.code() == platform::kSharingViolation) return {Delivery::kImportBusy, {}};
  if (lock.Replaced()) return {Delivery::kImportReplaced, {}};
  // Only now, in the directory this run holds: while it waited, the name was another run's.
  files.RemoveOnSignal(out.Target);
  FileFailure failure = LookAtEarlierResult(files, out.Result, earlier);
  if (failure.Failed()) return {Delivery::kFailed, failure};
  if (earlier == Earlier::kDamaged) return {Delivery::kEarlierDamaged, {}};
  Placed placed;
  failure = WriteTarget(run, out, earlier == Earlier::kWhole, written, placed);
  const std::string& journal = run.work.Journal;
  if (!failure.Failed()) failure = NoteDelivery(run, out.Result, placed);
  if (failure.Failed()) {
    files.Delete(written);
    files.Delete(journal);
    return {Delivery::kFailed, failure};
  }
  // From the rename on, XP's message goes with it: a signal waits until both are done, so
  // that none leaves the message delivered and kept at once. What no signal handler can
  // stop (SIGKILL, a crash, a power loss) the journal settles in the next run.
  platform::FatalSignalsHeld hold;
  if (lock.Replaced()) {
    files.Delete(written);
    files.Delete(journal);
    return {Delivery::kImportReplaced, {}};
  }
  if (DosCode code = files.Replace(written, out.Result)) {
    files.Delete(written);
    files.Delete(journal);
    return {Delivery::kFailed, FailureOf(FileAction::kRename, code, out.Result, written)};
  }
  return RemoveXpsMessage(run, files.SyncDirectory(import_dir));
}

Settled SettleEarlierDelivery(RunContext& run) {
  FileServices& files = run.files;
  Journal journal;
  if (!ReadJournal(files, run.work.Journal, journal)) {
    files.Delete(run.work.Journal);  // none, or none that can be used
    return Settled::kNothing;
  }
  run.state.Delivered.EarlierResult = journal.Result;
  if (!NotedDeliveryStands(run, journal)) {
    files.Delete(run.work.Journal);
    return Settled::kNothing;
  }
  DosCode removed = files.Delete(run.work.Message);
  if (removed != platform::kOk && removed != platform::kFileNotFound) {
    return Settled::kDeliveredAndLeftBehind;  // the journal stays for the next run
  }
  files.Delete(run.work.Journal);
  return Settled::kDeliveredAndRemoved;
}
void KeepMessage(RunContext& run, std::string_view reason) {
  DeleteWorkFiles(run);
  WriteConsoleLine(run.terminal, reason);
  WriteConsoleLine(run.terminal, "Die Nachricht bleibt erhalten: " + run.work.Message);
  PromptForAnyKey(run.terminal);
}

}  // namespace korvaxi
