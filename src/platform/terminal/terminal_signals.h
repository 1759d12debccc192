// Putting the user's terminal back when the program ends by a signal or without its exit
// chain. The handlers allocate nothing and call only what a signal handler may; of the
// functions below only `RestoreTerminalNow` may be called from one, the others from the
// program's thread.
#pragma once

#include <signal.h>

#include <string>

#include "platform/terminal/fatal_signals.h"

namespace korvaxi::platform {

/// What must be written to put the terminal back, in and out of the full-screen view.
struct TerminalRestoreBytes {
  std::string leave_full_screen;  ///< from the full-screen view to the normal screen
  std::string normal;             ///< modes, attributes and the cursor back
};

/// Remembers the terminal's modes on `fd` and what undoes ours; installs the handlers of
/// SIGTERM, SIGHUP, SIGINT and SIGQUIT, which put the terminal back and end the process
/// by the same signal, and an exit-time fallback.
void ArmTerminalRestore(int in_fd, int out_fd, const TerminalRestoreBytes& bytes);
/// Tells the handlers whether the full-screen view is shown.
void SetFullScreenShown(bool shown);
/// Puts the terminal's modes back and gives the signals their old handlers.
void DisarmTerminalRestore();
/// Has `cleanup` (which must be safe in a signal handler) called when one of those signals
/// ends the program, after the terminal is put back; installs the handlers when the terminal
/// did not. Null takes it back.
void SetFatalSignalCleanup(void (*cleanup)());
/// Writes the restore bytes and puts the modes back now (idempotent).
void RestoreTerminalNow();

/// Set by SIGWINCH; `TakeResize` reads and clears it. `ResizeWakeFd` becomes readable then,
/// and also on a stop asked for from outside (SIGTSTP) and on continuing (SIGCONT).
bool TakeResize();
int ResizeWakeFd();
/// Installs the SIGWINCH handler and its wake-up pipe.
void WatchResize();

/// Installs the handlers of SIGTSTP and SIGCONT, which only note the signal: the terminal
/// is given back and taken again outside the handlers, with `StopNow` in between.
void WatchStops();
/// Gives SIGTSTP and SIGCONT their default handling back.
void UnwatchStops();
/// A SIGTSTP came (read and cleared).
bool TakeStopRequest();
/// A SIGCONT came (read and cleared).
bool TakeContinued();
/// Stops the process as SIGTSTP would have without the handler; returns once it is
/// continued (at once where the stop is not allowed, as for an orphaned process group).
void StopNow();

}  // namespace korvaxi::platform
