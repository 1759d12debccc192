// The lines for standard error that tell the user, in host terms, what to fix when the run
// met a file it could not use.
#pragma once

#include <string_view>

#include "mail/mail_parts.h"
#include "platform/fs/host.h"
#include "platform/fs/host_diagnostics.h"
#include "run/file_failure.h"

namespace korvaxi {

struct RunContext;

/// Notes for standard error why `path` cannot serve as `need`, after `what` ("cannot read").
void NoteUnusable(RunContext& run, std::string_view what, std::string_view path,
                  platform::Need need);
/// Notes what to fix about the colour file and the configuration after they were read.
void NoteStartUpProblems(RunContext& run);
/// Notes what to fix when attaching `chosen` set an error code; `part_code` is the failure
/// of its part file, when the encoder saw one.
void NoteAttachmentProblem(RunContext& run, const ChosenFile& chosen,
                           DosCode part_code = platform::kOk);

/// Notes why XP's message cannot be read (`code`, the failed open's), and where XP's
/// temporary directory should have been named when none is known.
void NoteUnreadableMessage(RunContext& run, DosCode code);
/// Notes what failed, in host terms: the operation, the file and the cause.
void NoteFileProblem(RunContext& run, const FileFailure& failure);
/// Notes that XP's message is a binary one, to which no file can be attached.
void NoteBinaryMessage(RunContext& run);
/// Notes that XP's message ended before its header did, or the read that `failure` says
/// failed in it, and that it stays where it is.
void NoteIncompleteHeader(RunContext& run, const FileFailure& failure);
/// Notes that the message holds text after a 1Ah byte and stays where it is.
void NoteTextAfterEndMark(RunContext& run);
/// Notes that the chosen file `path` changed while it was read, so it is not attached.
void NoteChangedFile(RunContext& run, std::string_view path);
/// Notes that the message was delivered without the chosen file `path`.
void NoteDroppedFile(RunContext& run, std::string_view path);
/// Notes that the message was delivered but could not be removed.
void NoteMessageLeftBehind(RunContext& run);
/// Notes that XP's message was replaced by another file while the run worked: the message as
/// read was delivered, the file now at its name neither sent nor changed.
void NoteMessageReplaced(RunContext& run);
/// Notes that `holder` (another run, as far as it is known) holds the temporary directory.
void NoteAnotherRun(RunContext& run, const platform::LockHolder& holder);
/// Notes that no box was found for the message, and where the box files were looked for.
void NoteMissingBox(RunContext& run);
/// Notes what failed on the way into the import directory.
void NoteDeliveryProblem(RunContext& run, const FileFailure& failure);
/// Notes that the message was delivered but its directory could not be synced, and whether
/// XP's message stays as a copy.
void NoteUnconfirmedDelivery(RunContext& run, const FileFailure& failure, bool copy_kept);
/// Notes that the message was found delivered by an earlier run and removed.
void NoteDeliveredEarlier(RunContext& run);
/// Notes that `holder` held the import directory all the time this run waited.
void NoteImportBusy(RunContext& run, const platform::LockHolder& holder);
/// Notes that the import directory was replaced by another one while the run held it.
void NoteImportReplaced(RunContext& run);
/// Notes that the box would give the import file the name of one of the run's own files.
void NoteTargetIsOwnFile(RunContext& run);
/// Notes that the earlier result in the import directory is damaged and was left alone.
void NoteDamagedEarlierResult(RunContext& run);

}  // namespace korvaxi
