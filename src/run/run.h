// The run: from XP's outgoing message to the delivered MIME message in XP's import directory.
#pragma once

#include <string>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/terminal/exit_chain.h"
#include "platform/terminal/terminal.h"

namespace korvaxi {

/// Carries out one whole run; always returns the exit code 0. What the user should fix on
/// the host (a file that cannot be read, a drive that is not mapped) goes to `diagnostics`,
/// one line each, to be shown once the terminal is given back.
int RunKorvaxi(platform::FileSystem& fs, platform::Terminal& terminal, platform::ExitChain& exits,
               std::vector<std::string>& diagnostics);
/// The same, for callers that do not show the diagnostics.
int RunKorvaxi(platform::FileSystem& fs, platform::Terminal& terminal, platform::ExitChain& exits);

}  // namespace korvaxi
