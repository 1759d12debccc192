// What the steps of one run work on, owned by the run. This header brings the run's steps
// with it: work files (work_files.h), delivery (delivery.h) and the notes for standard error
// (diagnostics.h).
#pragma once

#include "config/settings.h"
#include "files/file_services.h"
#include "mail/mail_parts.h"
#include "platform/fs/host.h"
#include "platform/terminal/exit_chain.h"
#include "platform/terminal/id_source.h"
#include "platform/terminal/terminal.h"
#include "run/delivery.h"
#include "run/diagnostics.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "run/work_files.h"
#include "screen/dialog_colours.h"
#include "screen/screen.h"

namespace korvaxi {

/// The run-wide services and values of one run.
struct RunContext {
  RunContext(platform::Host& host, platform::Terminal& terminal_in, platform::ExitChain& exits_in)
      : terminal(terminal_in), exits(exits_in), files(host), screen(terminal_in) {}

  platform::Terminal& terminal;
  platform::ExitChain& exits;
  FileServices files;
  Screen screen;
  DialogColours colours;
  Settings settings;
  RunState state;
  WorkFiles work;
  platform::IdSource ids;  ///< what the new message-ID is made from
};

}  // namespace korvaxi
