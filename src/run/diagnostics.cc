// The lines for standard error that tell the user, in host terms, what to fix when the run
// met a file it could not use; the boxes and console lines stay as they are.
#include "run/diagnostics.h"

#include <cstdint>
#include <string>

#include "config/colours.h"
#include "encode/attachment.h"
#include "files/file_services.h"
#include "run/run_context.h"
#include "text/cp437.h"

namespace korvaxi {

namespace {

// The name is later appended to this with nothing put in between, so the directory part has to end
// in its own separator. Being taken from the path of the program file, it does not follow the
// current directory.
std::string ProgramDirectory(RunContext& run) { return DirectoryPart(run.files.ProgramFile()); }

// Gives a path in the program's DOS terms, not the host's; callers pass it through `HostPathOf` or
// `WhyUnusable` before it is shown. The name is added with `+=` because that accepts a
// `string_view` as it is.
std::string InProgramDirectory(RunContext& run, std::string_view name) {
  std::string path = ProgramDirectory(run);
  path += name;
  return path;
}

// A line of a file as the user would find it in an editor: every byte as its glyph, so
// that no control character reaches the terminal.
std::string AsGlyphs(std::string_view text) {
  std::string out;
  // The cast matters where `char` is signed: a byte such as 84h would otherwise reach the
  // conversion as a negative number instead of 132.
  for (char byte : text) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  return out;
}

// The configuration file as the host names it.
std::string HostSettingsFile(RunContext& run) {
  return run.files.HostPathOf(InProgramDirectory(run, kSettingsFile));
}

void NoteRefusedStatement(RunContext& run) {
  const RefusedStatement& refused = run.settings.Refused;
  if (refused.Line == 0) return;
  run.state.Diagnostics.push_back(HostSettingsFile(run) + ", line " + std::to_string(refused.Line) +
                                  " (" + AsGlyphs(refused.Text) +
                                  "): " + std::string(refused.Reason) +
                                  "; it and the lines after it are not used");
}

// Adds at most one line for the error in `run.state.Error`, then at most one for a refused
// statement. Errors other than the three named here add nothing by themselves, but the refused
// statement is still looked at, so every case has to end in `break` and not in `return`.
void NoteSettingsProblem(RunContext& run) {
  const Settings& settings = run.settings;
  switch (run.state.Error) {
    case ErrorCode::kIniUnreadable:
      NoteFileProblem(run, FailureOf(FileAction::kRead, settings.OpenCode,
                                     InProgramDirectory(run, kSettingsFile)));
      break;
    case ErrorCode::kBadSourceDir:
      // Two different faults share this error code: no directory was set at all, or one was set
      // that cannot serve. Only the second has a path that the host can be asked about.
      if (settings.SourceDir.empty()) {
        run.state.Diagnostics.push_back("no SOURCEDIR= directory for the file selector is set in " +
                                        HostSettingsFile(run));
      } else {
        NoteUnusable(run, "SOURCEDIR names no directory:", settings.SourceDir,
                     platform::Need::kDirectory);
      }
      break;
    case ErrorCode::kBadAutoexecDir:
      run.state.Diagnostics.push_back("no import directory: add an AUTOEXECDIR= line to " +
                                      HostSettingsFile(run) + " or create " +
                                      run.files.HostPathOf(InProgramDirectory(run, "AUTOEXEC")));
      break;
    default:
      break;
  }
  // Also when a missing SOURCEDIR is the graver fault: the statement may have kept it out.
  NoteRefusedStatement(run);
}

// What a DOS code means, in words for the user.
std::string CodeMeaning(DosCode code) {
  switch (code) {
    case platform::kFileNotFound:
      return "no such file";
    case platform::kPathNotFound:
      return "no such directory";
    case platform::kTooManyOpenFiles:
      return "too many open files";
    case platform::kAccessDenied:
      return "access denied";
    case platform::kInvalidDrive:
      return "no such drive";
    case platform::kSharingViolation:
      return "in use by another program";
    case platform::kShortRead:
      return "the file ended early";
    case platform::kShortWrite:
      return "the disk is full";
    case platform::kWriteProtected:
      return "the medium is write-protected";
    case platform::kNotReady:
      return "the drive is not ready";
    case platform::kGeneralFailure:
      return "the device failed";
    default:
      // A code without words of its own keeps its number, so that the user still has something to
      // look up: an unlisted 99 becomes "DOS error 99".
      return "DOS error " + std::to_string(code);
  }
}

// The cause of a failure: the host's words for the error of the call that failed, or what
// its DOS code means.
std::string Cause(RunContext& run, DosCode code) {
  // The host's own words come first, since several host errors can share one DOS code. The general
  // meaning is used only when the host has nothing to say about this code, so the result is never
  // empty.
  std::string cause = run.files.CauseOf(code);
  return cause.empty() ? CodeMeaning(code) : cause;
}

// "<verb> <host path>: <cause>": a drive that is not mapped as it should be, or the cause that
// the failed call met, or else the host's reason why the path cannot serve now.
std::string OperationText(RunContext& run, std::string_view verb, const std::string& path,
                          DosCode code, platform::Need need) {
  // Asked before anything else, whatever `need` is: with a badly mapped drive, every later reason
  // about the path would only be a consequence of it. The text returned takes the place of both
  // path and cause, so neither is added again.
  if (std::string drive = run.files.WhyUnusable(path, platform::Need::kMappedDrive);
      !drive.empty()) {
    return std::string(verb) + " " + drive;
  }
  // A full disk is the cause however the file looks; otherwise the host may tell more.
  if (code != platform::kShortWrite && run.files.CauseOf(code).empty()) {
    std::string why = run.files.WhyUnusable(path, need);
    if (!why.empty()) return std::string(verb) + " " + why;
  }
  return std::string(verb) + " " + run.files.HostPathOf(path) + ": " + Cause(run, code);
}

// A lock's holder that is not known to be a run of this program, as far as the host knows it.
std::string HolderText(const platform::LockHolder& holder) {
  // Process number 0 stands for a holder that could not be identified, so its program name is not
  // used either. With a number but no name the text is, for example, "another program (?, process
  // 412)".
  if (holder.pid == 0) return "a process that the host does not name";
  return "another program (" + (holder.program.empty() ? std::string("?") : holder.program) +
         ", process " + std::to_string(holder.pid) + ")";
}

// Turns a failure into one clause without a full stop, so that callers can put words before and
// after it. Copying and renaming involve two paths and name both, `source` first; they use `Cause`
// directly, because `OperationText` can look at one path only. Without a `default`, a compiler can
// warn when a new `FileAction` has no case here.
std::string FailureText(RunContext& run, const FileFailure& failure) {
  const std::string& path = failure.path;
  switch (failure.action) {
    case FileAction::kRead:
      return OperationText(run, "cannot read", path, failure.code, platform::Need::kReadableFile);
    case FileAction::kCreate:
      return OperationText(run, "cannot create", path, failure.code, platform::Need::kWritableFile);
    case FileAction::kWrite:
      return OperationText(run, "cannot write", path, failure.code, platform::Need::kWritableFile);
    case FileAction::kCopy:
      return "cannot copy " + run.files.HostPathOf(failure.source) + " into " +
             run.files.HostPathOf(path) + ": " + Cause(run, failure.code);
    case FileAction::kMeasure:
      return OperationText(run, "cannot take the size of", path, failure.code,
                           platform::Need::kReadableFile);
    case FileAction::kChanged:
      return run.files.HostPathOf(path) + " changed while the message was delivered";
    case FileAction::kRename:
      return "cannot rename " + run.files.HostPathOf(failure.source) + " to " +
             run.files.HostPathOf(path) + ": " + Cause(run, failure.code);
    case FileAction::kSyncDirectory:
      return "cannot sync the directory " + run.files.HostPathOf(path) + ": " +
             Cause(run, failure.code);
    case FileAction::kNone:
      // No action gives an empty text. `NoteIncompleteHeader` and `NoteDeliveryProblem` therefore
      // ask `Failed()` before they build a sentence around it.
      break;
  }
  return {};
}

}  // namespace

// For a path that is known to be unusable but has no code from a failed call: the reason is found
// by looking at the path now. `what` is followed by a single space, so a colon, where one is
// wanted, has to be part of it.
void NoteUnusable(RunContext& run, std::string_view what, std::string_view path,
                  platform::Need need) {
  std::string why = run.files.WhyUnusable(path, need);
  // The path may have become usable since the failure; then there is no reason to give, and the
  // line still names the path.
  if (why.empty()) why = run.files.HostPathOf(path);
  run.state.Diagnostics.push_back(std::string(what) + " " + why);
}

void NoteStartUpProblems(RunContext& run) {
  std::string colours = InProgramDirectory(run, kColourFile);
  // Without a colour file the built-in colours are meant: only one that is there but
  // cannot be read is worth a line.
  platform::EntryInfo info;
  platform::DosCode status = run.files.Status(colours, info);
  // Both codes count as missing: the file itself may be absent, or the directory it should be in.
  // Any other status, success included, leads to the check for readability below, because a file
  // that exists may still refuse to be read.
  bool missing = status == platform::kFileNotFound || status == platform::kPathNotFound;
  if (std::string why =
          missing ? std::string() : run.files.WhyUnusable(colours, platform::Need::kReadableFile);
      !why.empty()) {
    run.state.Diagnostics.push_back("cannot read " + why + "; the built-in colours are used");
  }
  // Comes after the colour file and does not depend on it, so one start can report both problems.
  NoteSettingsProblem(run);
}

// Adds a line only for the two errors handled here. `part_code` counts only when the part file
// failed; for an unreadable source file the reason is looked up anew.
void NoteAttachmentProblem(RunContext& run, const ChosenFile& chosen, DosCode part_code) {
  if (run.state.Error == ErrorCode::kFileUnreadable && !chosen.HostName.empty()) {
    // The very file that was listed: its path may by now find another.
    std::string why = run.files.WhyListedUnreadable(chosen.HostDirectory, chosen.HostName);
    // The fallback converts the chosen path's CP437 bytes to UTF-8 but does not translate it
    // through `HostPathOf`, which could lead to a different file than the listed one.
    run.state.Diagnostics.push_back("cannot read " +
                                    (why.empty() ? Cp437TextToUtf8(chosen.Path) : why));
  } else if (run.state.Error == ErrorCode::kFileUnreadable) {
    NoteUnusable(run, "cannot read", chosen.Path, platform::Need::kReadableFile);
  } else if (run.state.Error == ErrorCode::kPartNotCreated) {
    // The part's name is worked out again from the last number used, so this has to run before
    // another part number is taken.
    std::string part = run.work.PartFile(run.state.Choice.LastPartNumber);
    // `kOk` means that no call left a code to explain the failure, so the state of the path has to
    // supply the reason. With a code, `FailureText` can tell what went wrong at the time.
    if (part_code == platform::kOk) {
      NoteUnusable(run, "cannot write", part, platform::Need::kWritableFile);
    } else {
      run.state.Diagnostics.push_back(
          FailureText(run, FailureOf(FileAction::kWrite, part_code, part)));
    }
  }
}

void NoteUnreadableMessage(RunContext& run, DosCode code) {
  NoteFileProblem(run, FailureOf(FileAction::kRead, code, run.work.Message));
  // The first line always names the file that could not be read. The hints below apply only when
  // no temporary directory is known; with one set, the message was looked for where the settings
  // say.
  if (!run.settings.TempDir.empty()) return;
  std::string ini = InProgramDirectory(run, kSettingsFile);
  if (!run.files.WhyUnusable(ini, platform::Need::kReadableFile).empty()) {
    // Started by a path whose directory is not XP's (the installed program itself): there
    // is neither a configuration nor a TEMP directory to tell where XP left the message.
    run.state.Diagnostics.push_back(
        "XP's message KVXMMSG.TMP was looked for in the root of the current drive, because no "
        "XPTEMPDIR= is known without a KORVAXI.INI beside the program in " +
        run.files.HostPathOf(ProgramDirectory(run)) +
        ": start korvaxi through a link placed in XP's directory (KORVAXI.INI is then read "
        "beside the link), or put a KORVAXI.INI with an XPTEMPDIR= line there");
    // The two hints exclude each other: adding a line to the configuration file helps only if that
    // file can be read.
    return;
  }
  run.state.Diagnostics.push_back(
      "XP's temporary directory is not known, so the message was looked for in the root of "
      "the current drive: add an XPTEMPDIR= line to " +
      run.files.HostPathOf(ini) + " or create " +
      run.files.HostPathOf(InProgramDirectory(run, "TEMP")));
}

void NoteFileProblem(RunContext& run, const FileFailure& failure) {
  run.state.Diagnostics.push_back(FailureText(run, failure));
}

void NoteBinaryMessage(RunContext& run) {
  run.state.Diagnostics.push_back(run.files.HostPathOf(run.work.Message) +
                                  " is a binary message (TYP: BIN), to which korvaxi attaches "
                                  "no file; write it anew in XP");
}

void NoteIncompleteHeader(RunContext& run, const FileFailure& failure) {
  std::string message = run.files.HostPathOf(run.work.Message);
  // Two reasons lead here: the reading failed, or it went well and the header had no end. Only the
  // first has a path and a cause to tell.
  if (failure.Failed()) {
    run.state.Diagnostics.push_back(FailureText(run, failure) + "; " + message + " stays");
    return;
  }
  run.state.Diagnostics.push_back(message +
                                  " ends within its header (no empty line follows the header "
                                  "lines); it stays there");
}

void NoteTextAfterEndMark(RunContext& run) {
  run.state.Diagnostics.push_back(run.files.HostPathOf(run.work.Message) +
                                  " holds text after a 1Ah byte, which ends XP's texts; the "
                                  "message stays there, remove the byte or the text after it");
}

void NoteChangedFile(RunContext& run, std::string_view path) {
  run.state.Diagnostics.push_back(run.files.HostPathOf(path) +
                                  " changed while it was read, so it is not attached; attach it "
                                  "once nothing writes to it");
}

void NoteDroppedFile(RunContext& run, std::string_view path) {
  run.state.Diagnostics.push_back("the message was delivered without " +
                                  run.files.HostPathOf(path));
}

void NoteMessageLeftBehind(RunContext& run) {
  run.state.Diagnostics.push_back("the message was delivered, but " +
                                  run.files.HostPathOf(run.work.Message) +
                                  " could not be removed; remove it before XP sends it again");
}

void NoteMessageReplaced(RunContext& run) {
  run.state.Diagnostics.push_back(
      run.files.HostPathOf(run.work.Message) +
      " was replaced by another file while this run worked; the message as it was read was "
      "delivered, the file there now was neither sent nor changed");
}

void NoteAnotherRun(RunContext& run, const platform::LockHolder& holder) {
  std::string directory = run.files.HostPathOf(run.work.TempDir);
  // The holder's details are shown only for a foreign program; for another run of this one the
  // directory is enough. An unidentified holder gives "<directory> is locked by a process that the
  // host does not name; this run changed nothing there and ended".
  run.state.Diagnostics.push_back((holder.same_program
                                       ? "another korvaxi is at work in " + directory
                                       : directory + " is locked by " + HolderText(holder)) +
                                  "; this run changed nothing there and ended");
}

void NoteMissingBox(RunContext& run) {
  run.state.Diagnostics.push_back(
      "no box for the message: it has no X-XP-BOX: line, and no *.PP file in " +
      run.files.HostPathOf(run.files.CurrentDirectory()) +
      " holds its MID: line; start korvaxi in XP's directory");
}

void NoteDeliveryProblem(RunContext& run, const FileFailure& failure) {
  if (!failure.Failed()) return;  // no import directory: told with the error box already
  run.state.Diagnostics.push_back("cannot deliver the message: " + FailureText(run, failure) +
                                  "; " + run.files.HostPathOf(run.work.Message) + " stays");
}

void NoteUnconfirmedDelivery(RunContext& run, const FileFailure& failure, bool copy_kept) {
  // The path is built again from the import directory and the box name, so both must still be
  // those the delivery used.
  std::string result = MakeOutputFiles(run.settings.AutoexecDir, run.state.Header.BoxName).Result;
  std::string line = "the message was delivered to " + run.files.HostPathOf(result) + ", but " +
                     FailureText(run, failure) + ", so it may not survive a crash or a power loss";
  // The warning against sending again is given only while XP's message still exists; without a
  // copy there is nothing to send twice, and the line ends with the risk of loss.
  if (copy_kept) {
    line += "; " + run.files.HostPathOf(run.work.Message) +
            " stays as a copy: do not send it again while the delivered file is there";
  }
  run.state.Diagnostics.push_back(std::move(line));
}

// Fits only the outcome in which XP's message was removed, as the text says so;
// `NoteMessageLeftBehind` has the words for one that could not be. The path is the one that
// settling the earlier delivery found, not one built from the current box name.
void NoteDeliveredEarlier(RunContext& run) {
  run.state.Diagnostics.push_back(
      "the message was delivered to " + run.files.HostPathOf(run.state.Delivered.EarlierResult) +
      " already, by a run that ended before it could remove " +
      run.files.HostPathOf(run.work.Message) + "; it was removed now and not sent again");
}

void NoteImportBusy(RunContext& run, const platform::LockHolder& holder) {
  std::string directory = run.files.HostPathOf(run.settings.AutoexecDir);
  run.state.Diagnostics.push_back(
      (holder.same_program ? "another korvaxi kept delivering into " + directory
                           : directory + " was locked by " + HolderText(holder)) +
      " all the time this run waited for its turn; " + run.files.HostPathOf(run.work.Message) +
      " stays: send it again later");
}

void NoteImportReplaced(RunContext& run) {
  run.state.Diagnostics.push_back(
      run.files.HostPathOf(run.settings.AutoexecDir) +
      " was replaced by another directory while this run waited for it or delivered into it; "
      "nothing was delivered into either, and " +
      run.files.HostPathOf(run.work.Message) + " stays: send it again");
}

void NoteTargetIsOwnFile(RunContext& run) {
  // The box name is held in CP437 and is converted for the terminal. Only one directory is named,
  // because the clash described here needs the import and the temporary directory to be the same:
  // a box KVXHEAD1 would then claim KVXHEAD1.TMP or KVXHEAD1.IPS there.
  run.state.Diagnostics.push_back("the box " + Cp437TextToUtf8(run.state.Header.BoxName) +
                                  " would give the message the name of one "
                                  "of korvaxi's own files in " +
                                  run.files.HostPathOf(run.work.TempDir) +
                                  ", which is both XP's temporary and its import directory; " +
                                  run.files.HostPathOf(run.work.Message) +
                                  " stays: give AUTOEXECDIR= and XPTEMPDIR= two directories in " +
                                  HostSettingsFile(run));
}

void NoteDamagedEarlierResult(RunContext& run) {
  std::string result = MakeOutputFiles(run.settings.AutoexecDir, run.state.Header.BoxName).Result;
  // Example of the harm avoided: if the old LEN: line promises 500 bytes and 480 follow, a reader
  // would take the first 20 bytes of an appended message as the end of the old one and lose the
  // start of the new header.
  run.state.Diagnostics.push_back(
      run.files.HostPathOf(result) +
      " holds an earlier message whose LEN: line promises other bytes than follow; appended "
      "to it, the new message would be read into the old one, so nothing was added and " +
      run.files.HostPathOf(run.work.Message) +
      " stays: let XP import the file or move it away, then send again");
}

}  // namespace korvaxi
