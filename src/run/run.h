// The run: from XP's outgoing message to the delivered MIME message in XP's import directory.
#pragma once

#include "platform/terminal/exit_chain.h"
#include "platform/fs/file_system.h"
#include "platform/terminal/terminal.h"

namespace korvaxi {

/// Carries out one whole run; always returns the exit code 0.
int RunKorvaxi(platform::FileSystem& fs, platform::Terminal& terminal, platform::ExitChain& exits);

}  // namespace korvaxi
