// What the steps of one run work on, owned by the run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "files/file_services.h"
#include "mail/mail_parts.h"
#include "platform/fs/file_system.h"
#include "platform/terminal/exit_chain.h"
#include "platform/terminal/terminal.h"
#include "run/run_state.h"
#include "screen/dialog_colours.h"
#include "screen/screen.h"

namespace korvaxi {

/// The run-wide services and values of one run.
struct RunContext {
  RunContext(platform::FileSystem& fs, platform::Terminal& terminal_in,
             platform::ExitChain& exits_in)
      : terminal(terminal_in), exits(exits_in), files(fs), screen(terminal_in) {}

  platform::Terminal& terminal;
  platform::ExitChain& exits;
  FileServices files;
  Screen screen;
  DialogColours colours;
  Settings settings;
  RunState state;
  WorkFiles work;
  std::mt19937 random;
};

/// The notice while the run works on its files.
inline constexpr std::string_view kWaitNotice = "Einen Moment bitte";

/// Opens the run's notice box with `text`.
void OpenNoticeBox(RunContext& run, std::string_view text);

/// Deletes the work files in the temporary directory; XP's message stays. Failures are
/// ignored.
void DeleteWorkFiles(RunContext& run);
/// Marks the work files that this run writes to be removed should a signal end it.
void RemoveWorkFilesOnSignal(RunContext& run);

/// Joins the attachments' part files to the text: each one that can be read, with its size,
/// goes into `Parts`, to follow the text in the message; false when one cannot be measured.
bool JoinParts(RunContext& run);
/// Finds the box from the *.PP files when the message named none; false when none is found.
bool FindBoxName(RunContext& run);
/// Writes the header with the true LEN line; false when it could not be written.
bool WriteLengthHeader(RunContext& run);
/// Puts the finished message into the import directory as <BoxName>.IPS, after an earlier
/// result that is still there, and removes XP's message; false when the message stays.
bool DeliverMessage(RunContext& run);

/// Notes for standard error why `path` cannot serve as `need`, after `what` ("cannot read").
void NoteUnusable(RunContext& run, std::string_view what, std::string_view path,
                  platform::Need need);
/// Notes what to fix about the colour file and the configuration after they were read.
void NoteStartUpProblems(RunContext& run);
/// Notes what to fix when attaching `chosen` set an error code.
void NoteAttachmentProblem(RunContext& run, const ChosenFile& chosen);

/// Notes why XP's message cannot be read, and where XP's temporary directory should have
/// been named when none is known.
void NoteUnreadableMessage(RunContext& run);
/// Notes that the message holds text after a 1Ah byte and stays where it is.
void NoteTextAfterEndMark(RunContext& run);
/// Notes that the message was delivered without the chosen file `path`.
void NoteDroppedFile(RunContext& run, std::string_view path);
/// Notes that the message was delivered but could not be removed.
void NoteMessageLeftBehind(RunContext& run);
/// Notes that another run holds the temporary directory.
void NoteAnotherRun(RunContext& run);
/// Notes that no box was found for the message, and where the box files were looked for.
void NoteMissingBox(RunContext& run);
/// Notes what stands in the way of delivering into the import directory.
void NoteDeliveryProblem(RunContext& run);

/// Tells the user on the console why the message stays where it is, keeps it, waits for a key.
void KeepMessage(RunContext& run, std::string_view reason);

}  // namespace korvaxi
