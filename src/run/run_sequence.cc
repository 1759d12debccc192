#include "run/run_sequence.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "config/colours.h"
#include "config/settings.h"
#include "encode/attachment.h"
#include "files/paths.h"
#include "platform/fs/fingerprint.h"
#include "platform/terminal/id_source.h"
#include "run/body_converter.h"
#include "run/console.h"
#include "run/header_rewriter.h"
#include "run/run_context.h"
#include "run/size_warning.h"
#include "run/version.h"
#include "select/file_selector.h"

namespace korvaxi {

namespace {

constexpr std::string_view kBanner = KORVAXI_BANNER;
constexpr int kNoticePauseMs = 500;
constexpr std::string_view kNotDelivered = "Fehler beim Ablegen der Nachricht.";

std::string CurrentDrive(FileServices& files) { return files.CurrentDirectory().substr(0, 2); }

void StartUp(RunContext& run) {
  HideCursor(run.screen, run.exits);
  WriteConsoleLine(run.terminal, kBanner);
  run.terminal.GetConsoleCursor(run.state.SavedCursor.X, run.state.SavedCursor.Y);
  run.screen.SetCursor(run.state.SavedCursor.X, run.state.SavedCursor.Y);
  InitScreen(run.screen, run.exits);
  ReadColours(run.files, run.colours);
  run.state.Report(ReadSettings(run.files, run.settings));
  run.settings.SystemTypes = ReadTypeTables(run.files);
  NoteStartUpProblems(run);
  AnchorDirectories(run.files, run.settings);
  run.work = MakeWorkFiles(run.settings, CurrentDrive(run.files));
  run.ids = platform::CurrentIdSource();
}

// The console's words for a directory whose lock a process holds that is not known to be a
// run of this program.
std::string LockedByAnotherProgram(std::string_view directory) {
  return "Ein anderes Programm sperrt " + std::string(directory) + ".";
}

void RefuseUnreadableMessage(RunContext& run) {
  WriteConsoleLine(run.terminal, "Fehler beim Einlesen der Nachricht.");
  WriteConsoleLine(run.terminal,
                   "Programm beendet. Bitte Nachricht in XP \x81"
                   "berpr\x81"
                   "fen!");
  PromptForAnyKey(run.terminal);
}

// Another run works on the same temporary directory: its files are its own, so this run
// ends before it touches any of them.
bool OwnsWorkDirectory(RunContext& run) {
  if (run.files.LockDirectory(run.work.TempDir) != platform::kSharingViolation) return true;
  // Only a holder known to be a run of this program is called one.
  platform::LockHolder holder = run.files.HolderOfLock(run.work.TempDir);
  WriteConsoleLine(run.terminal, holder.same_program ? "Ein anderes KORVAXI arbeitet bereits in " +
                                                           run.work.TempDir + "."
                                                     : LockedByAnotherProgram(run.work.TempDir));
  WriteConsoleLine(run.terminal, "Programm beendet, es wurde nichts ver\x84ndert.");
  PromptForAnyKey(run.terminal);
  NoteAnotherRun(run, holder);
  return false;
}

enum class ReadOutcome { kRead, kEnded };

// Reads what is left of XP's message after the text's end (line ends and 1Ah bytes after the
// end mark), so that the fingerprint covers the whole file; the code of a read that fails.
DosCode ReadToTheEnd(FileReader& reader) {
  auto block = std::make_unique_for_overwrite<char[]>(platform::kCopyBlock);
  for (;;) {
    DosCode code = reader.Read(block.get(), platform::kCopyBlock).code;
    if (code != platform::kOk) return code == platform::kShortRead ? platform::kOk : code;
  }
}

// The rest of the header's work file and the body's: what failed first, when something did.
// A read that fails ends the text early; what was read must then not be delivered.
FileFailure WriteBody(RunContext& run, FileReader& reader, FileWriter& writer) {
  FileFailure failure = FailureOf(FileAction::kWrite, writer.Close(), run.work.Head);
  if (!failure.Failed())
    failure = FailureOf(FileAction::kCreate, writer.Create(run.work.Body), run.work.Body);
  if (!failure.Failed()) ConvertBody(reader, writer, run.settings, run.state);
  DosCode closed = writer.Close();
  DosCode read = reader.ReadError();
  if (read == platform::kOk && !run.state.Read.TextAfterEndMark) read = ReadToTheEnd(reader);
  if (read != platform::kOk) return FailureOf(FileAction::kRead, read, run.work.Message);
  if (!failure.Failed()) failure = FailureOf(FileAction::kWrite, closed, run.work.Body);
  return failure;
}

// What the message's text came to, once its work files are written: kept, with the reason
// on the console and on standard error, or read.
ReadOutcome CheckMessageRead(RunContext& run, const FileFailure& failure) {
  if (!run.state.Header.Ended) {
    NoteIncompleteHeader(run, failure);
    KeepMessage(run, "Nachrichtenkopf unvollst\x84ndig.");
    return ReadOutcome::kEnded;
  }
  // XP's texts end at a 1Ah byte; text after one in mid-message would be lost unseen.
  if (run.state.Read.TextAfterEndMark) {
    NoteTextAfterEndMark(run);
    KeepMessage(run, "Die Nachricht enth\x84lt Text hinter einem Dateiende-Zeichen (1Ah).");
    return ReadOutcome::kEnded;
  }
  if (failure.Failed()) {
    NoteDeliveryProblem(run, failure);
    KeepMessage(run, kNotDelivered);
    return ReadOutcome::kEnded;
  }
  return ReadOutcome::kRead;
}

// The header and the body of XP's message into their work files, with the boundary in
// `run.state.Boundary`.
ReadOutcome ReadMessageWith(RunContext& run) {
  FileReader reader(run.files);
  FileWriter writer(run.files);
  if (DosCode code = reader.Open(run.work.Message)) {
    NoteUnreadableMessage(run, code);
    RefuseUnreadableMessage(run);
    return ReadOutcome::kEnded;
  }
  // What was read is what is delivered; its fingerprint comes with this one pass.
  platform::Fingerprint fingerprint;
  reader.FingerprintInto(&fingerprint);
  reader.ReadAhead();
  reader.Stamp(run.state.Read.Stamp);
  if (DosCode code = writer.Create(run.work.Head)) {
    NoteFileProblem(run, FailureOf(FileAction::kCreate, code, run.work.Head));
    RefuseUnreadableMessage(run);
    return ReadOutcome::kEnded;
  }
  OpenNoticeBox(run, kWaitNotice);
  if (RewriteHeader(reader, writer, run.settings, run.state, run.ids) == HeaderResult::kBinary) {
    // Nothing of a refused message stays behind but XP's own file.
    writer.Close();
    run.files.Delete(run.work.Head);
    NoteBinaryMessage(run);
    RefuseBinaryMessage(run.terminal);
    return ReadOutcome::kEnded;
  }
  FileFailure failure = WriteBody(run, reader, writer);
  reader.Close();
  run.state.Read.Size = fingerprint.Size();
  run.state.Read.Fingerprint = fingerprint.Value();
  CloseWindow(run.screen);
  return CheckMessageRead(run, failure);
}

// The box said that a file could not be attached; once the message is gone, say which.
void TellDroppedFiles(RunContext& run) {
  for (const std::string& path : run.state.Choice.Dropped) {
    NoteDroppedFile(run, path);
    WriteConsoleLine(run.terminal, "Die Nachricht ist ohne diese Datei abgelegt: " + path);
  }
}

// Delivered as it was read, but another file took the name of XP's message meanwhile: that
// one is none of this run's, so it stays, unsent and untouched.
void TellMessageReplaced(RunContext& run) {
  NoteMessageReplaced(run);
  WriteConsoleLine(run.terminal,
                   "XPs Nachricht wurde w\x84hrend der Arbeit durch eine andere "
                   "Datei ersetzt: " +
                       run.work.Message);
  WriteConsoleLine(run.terminal,
                   "Abgelegt ist die Nachricht wie gelesen; die neue Datei bleibt ungesendet "
                   "und unver\x84ndert.");
  PromptForAnyKey(run.terminal);
}

// Delivered, but XP's message could not be removed: sent again, it would go out twice.
void TellMessageLeftBehind(RunContext& run) {
  NoteMessageLeftBehind(run);
  WriteConsoleLine(
      run.terminal,
      "Die Nachricht ist abgelegt, konnte aber nicht gel\x94scht werden: " + run.work.Message);
  WriteConsoleLine(run.terminal, "Bitte nicht erneut senden.");
  PromptForAnyKey(run.terminal);
}

// An earlier run delivered this very message and was killed before it could remove it: it
// is removed now, never sent a second time. True when the run ends here.
bool DeliveredEarlier(RunContext& run) {
  switch (SettleEarlierDelivery(run)) {
    case Settled::kNothing:
      return false;
    case Settled::kDeliveredAndRemoved:
      NoteDeliveredEarlier(run);
      WriteConsoleLine(run.terminal,
                       "Die Nachricht war bereits abgelegt: " + run.state.Delivered.EarlierResult);
      WriteConsoleLine(run.terminal,
                       "Sie wird nicht erneut gesendet; XPs Nachricht wurde gel\x94scht.");
      PromptForAnyKey(run.terminal);
      return true;
    case Settled::kDeliveredAndLeftBehind:
      TellMessageLeftBehind(run);
      return true;
  }
  return false;
}

// A body line that begins with "--" and the usual boundary would end a part early at the
// recipient: the message is then read again and written with a boundary no line begins with.
// A reading fills only the message's header and read facts, which the second one starts
// afresh.
ReadOutcome ReadMessage(RunContext& run) {
  ReadOutcome outcome = ReadMessageWith(run);
  RunState& state = run.state;
  if (outcome == ReadOutcome::kRead && state.Read.BodyLines.Clashed()) {
    state.Boundary = state.Read.BodyLines.Boundary();
    state.Header = {};
    state.Read = {};
    outcome = ReadMessageWith(run);
  }
  return outcome;
}

// The place of the file just chosen, for a return there, and the file among those attached.
void NoteAttached(RunContext& run, const ChosenFile& chosen) {
  Attachments& attached = run.state.Choice.Attached;
  attached.Files.push_back(
      AttachedFile{chosen, run.work.PartFile(run.state.Choice.LastPartNumber)});
  attached.LastDirectory = DirectoryPart(chosen.Path);
  attached.LastName = NamePart(chosen.Path);
  attached.LastHostName = chosen.HostName;
}

void AttachChosenFile(RunContext& run, const ChosenFile& chosen) {
  ++run.state.Choice.LastPartNumber;
  std::string part_file = run.work.PartFile(run.state.Choice.LastPartNumber);
  run.files.RemoveOnSignal(part_file);
  NoteAttached(run, chosen);
  EncodeContext encode{run.files,    run.screen,           run.terminal,      run.colours,
                       run.settings, std::move(part_file), run.state.Boundary};
  EncodeResult result = EncodeAttachment(encode, chosen);
  if (result == EncodeResult::kCancelled) {
    // Given up with Esc: as if the file had never been chosen.
    --run.state.Choice.LastPartNumber;
    run.state.Choice.Attached.Files.pop_back();
    return;
  }
  ErrorCode error = ErrorOf(result);
  run.state.Report(error);
  if (result == EncodeResult::kChanged) {
    NoteChangedFile(run, chosen.Path);
  } else {
    NoteAttachmentProblem(run, chosen, encode.part_file_code);
  }
  CloseWindow(run.screen);
  // The error box follows at once: no word of success comes before it.
  if (error != ErrorCode::kNone) {
    run.state.Choice.Dropped.push_back(chosen.Path);
    return;
  }
  platform::EntryInfo part;
  if (run.files.Status(run.state.Choice.Attached.Files.back().PartPath, part) == platform::kOk) {
    run.state.Choice.Attached.Files.back().PartSize = part.size;
  }
  OpenNoticeBox(run, "Datei kodiert.");
  run.screen.Update(platform::UpdateReason::kPause);
  run.terminal.Pause(kNoticePauseMs);
  // The notice still tells of the encoding: an Esc meant for its busy box goes, too.
  run.terminal.DropTypedInput();
}

// The next file to attach; none when the user left the selector or nothing can be chosen.
// The selector starts at `place` when it names one, and `place` becomes where it was left.
// When the user left with Esc, the selector's page stays on the screen and `page_open` is
// set, so that the question before sending stands over it.
std::optional<ChosenFile> ChooseFile(RunContext& run, SelectorPlace& place, bool& page_open) {
  if (!run.terminal.Interactive()) return std::nullopt;
  SelectContext select{run.files, run.screen, run.colours, run.settings,
                       &run.state.Choice.Attached};
  select.message_size = &run.state.Choice.Size;
  select.resume = std::exchange(place, {});
  select.keep_page_on_leave = true;
  std::optional<ChosenFile> chosen = SelectFile(select);
  run.state.Choice.LeftUnsent = select.left_unsent;
  place = std::move(select.left);
  page_open = select.page_left_open;
  return chosen;
}

// Whether the user, having left the selector, is done: a message larger than MAXSIZE asks
// first, over the selector's page when it still stands, and a No goes back to where the
// selector was left. The page closes once answered.
bool DoneChoosing(RunContext& run, bool page_open) {
  const bool done =
      run.state.Choice.LeftUnsent || !run.terminal.Interactive() || SendDespiteSize(run);
  if (page_open) CloseWindow(run.screen);
  return done;
}

// One file after another until the user leaves the selector or an error ends the choice;
// the "Datei kodiert." box of a file stays open until the next selector.
void SelectionLoop(RunContext& run) {
  RunState& state = run.state;
  state.Choice.LastPartNumber = 0;
  state.Choice.Size = MeasureMessage(run);
  // SOURCEDIR written with an empty value leaves no directory to offer.
  const bool offered = !run.settings.SourceDir.empty();
  SelectorPlace place;
  while (offered && state.Error == ErrorCode::kNone) {
    CloseWindow(run.screen);
    bool page_open = false;
    std::optional<ChosenFile> chosen = ChooseFile(run, place, page_open);
    if (chosen) {
      AttachChosenFile(run, *chosen);
    } else if (DoneChoosing(run, page_open)) {
      break;
    }
  }
  // The error box stands over the screen as the selector left it.
  if (state.Error != ErrorCode::kNone) ShowError(run.screen, run.colours, state.Error);
  CloseWindow(run.screen);
  run.screen.SetCursor(state.SavedCursor.X, state.SavedCursor.Y);
}

// The user left without sending: XP's message stays as it is, nothing goes into the import
// directory, and no work file is left.
void LeaveUnsent(RunContext& run) {
  DeleteWorkFiles(run);
  WriteConsoleLine(run.terminal,
                   "Nichts gesendet. Die Nachricht bleibt erhalten: " + run.work.Message);
}

// Delivered, but the import directory could not be synced: XP will import the file, yet it
// may not survive a crash, so XP's message stays as a copy, unless someone removed it.
void TellUnconfirmedDelivery(RunContext& run, const DeliveryResult& delivery) {
  NoteUnconfirmedDelivery(run, delivery.failure, delivery.copy_kept);
  DeleteWorkFiles(run);
  OutputFiles out = MakeOutputFiles(run.settings.AutoexecDir, run.state.Header.BoxName);
  WriteConsoleLine(run.terminal, "Die Nachricht ist abgelegt: " + out.Result);
  WriteConsoleLine(run.terminal,
                   "Ob sie einen Absturz \x81"
                   "bersteht, konnte nicht best\x84tigt werden.");
  if (delivery.copy_kept) {
    WriteConsoleLine(run.terminal,
                     "Darum bleibt XPs Nachricht als Kopie erhalten: " + run.work.Message);
    WriteConsoleLine(run.terminal, "Bitte nicht erneut senden.");
  }
  PromptForAnyKey(run.terminal);
}

// What the delivery came to, on the console and for standard error.
void TellDelivery(RunContext& run, const DeliveryResult& delivery) {
  switch (delivery.outcome) {
    case Delivery::kDelivered:
      DeleteWorkFiles(run);
      TellDroppedFiles(run);
      if (run.state.Delivered.MessageLeftBehind) TellMessageLeftBehind(run);
      if (run.state.Delivered.MessageReplaced) TellMessageReplaced(run);
      return;
    case Delivery::kUnconfirmed:
      TellDroppedFiles(run);
      TellUnconfirmedDelivery(run, delivery);
      if (run.state.Delivered.MessageReplaced) TellMessageReplaced(run);
      return;
    case Delivery::kEarlierDamaged:
      NoteDamagedEarlierResult(run);
      KeepMessage(run, MakeOutputFiles(run.settings.AutoexecDir, run.state.Header.BoxName).Result +
                           " ist besch\x84"
                           "digt (LEN: passt nicht zum Inhalt).");
      return;
    case Delivery::kImportBusy: {
      platform::LockHolder holder = run.files.HolderOfLock(run.settings.AutoexecDir);
      NoteImportBusy(run, holder);
      KeepMessage(run, holder.same_program ? "Ein anderes KORVAXI legt gerade in " +
                                                 run.settings.AutoexecDir + " ab."
                                           : LockedByAnotherProgram(run.settings.AutoexecDir));
      return;
    }
    case Delivery::kImportReplaced:
      NoteImportReplaced(run);
      WriteConsoleLine(run.terminal, kNotDelivered);
      KeepMessage(run, run.settings.AutoexecDir +
                           " wurde beim Ablegen durch ein anderes Verzeichnis ersetzt.");
      return;
    case Delivery::kFailed:
    case Delivery::kNoImportDirectory:
      NoteDeliveryProblem(run, delivery.failure);
      KeepMessage(run, kNotDelivered);
      return;
  }
}

// Joining, naming, LEN and delivery; XP's message goes only once its
// successor is safely in the import directory.
void Deliver(RunContext& run) {
  FileFailure failure = JoinParts(run);
  OpenNoticeBox(run, kWaitNotice);
  if (!FindBoxName(run)) {
    NoteMissingBox(run);
    KeepMessage(run, "Keine Box zur Nachricht gefunden.");
  } else if (TargetIsOwnFile(run)) {
    NoteTargetIsOwnFile(run);
    KeepMessage(run, "Die Box " + run.state.Header.BoxName +
                         " tr\x84gt den Namen einer Arbeitsdatei in " + run.work.TempDir + ".");
  } else {
    if (!failure.Failed()) failure = WriteLengthHeader(run);
    TellDelivery(
        run, failure.Failed() ? DeliveryResult{Delivery::kFailed, failure} : DeliverMessage(run));
  }
  CloseWindow(run.screen);
}

}  // namespace

void OpenNoticeBox(RunContext& run, std::string_view text) {
  OpenStatusBox(run.screen, run.colours);
  WriteAt(run.screen, 11, 3, run.colours.TextColour, text);
  run.screen.Update(platform::UpdateReason::kBoxChange);
}

int RunKorvaxi(platform::Host& host, platform::Terminal& terminal, platform::ExitChain& exits) {
  std::vector<std::string> diagnostics;
  return RunKorvaxi(host, terminal, exits, diagnostics);
}

int RunKorvaxi(platform::Host& host, platform::Terminal& terminal, platform::ExitChain& exits,
               std::vector<std::string>& diagnostics) {
  RunContext run(host, terminal, exits);
  StartUp(run);
  if (OwnsWorkDirectory(run)) {
    DeleteWorkFiles(run);
    RemoveWorkFilesOnSignal(run);
    if (!DeliveredEarlier(run) && ReadMessage(run) == ReadOutcome::kRead) {
      SelectionLoop(run);
      if (run.state.Choice.LeftUnsent) {
        LeaveUnsent(run);
      } else {
        Deliver(run);
      }
    }
  }
  while (run.screen.BoxesOpen()) CloseWindow(run.screen);
  run.screen.Update(platform::UpdateReason::kExit);
  diagnostics = std::move(run.state.Diagnostics);
  return 0;
}

}  // namespace korvaxi
