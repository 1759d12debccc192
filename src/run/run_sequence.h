// The whole run in order: start-up, XP's message read, the files chosen and encoded, the
// message delivered; and the notice box the steps show while they work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/host.h"
#include "platform/terminal/exit_chain.h"
#include "platform/terminal/terminal.h"

namespace korvaxi {

struct RunContext;

/// Carries out one whole run; always returns the exit code 0. What the user should fix on
/// the host (a file that cannot be read, a drive that is not mapped) goes to `diagnostics`,
/// one line each, to be shown once the terminal is given back.
int RunKorvaxi(platform::Host& host, platform::Terminal& terminal, platform::ExitChain& exits,
               std::vector<std::string>& diagnostics);
/// The same, for callers that do not show the diagnostics.
int RunKorvaxi(platform::Host& host, platform::Terminal& terminal, platform::ExitChain& exits);

/// The notice while the run works on its files.
inline constexpr std::string_view kWaitNotice = "Einen Moment bitte";

/// Opens the run's notice box with `text`.
void OpenNoticeBox(RunContext& run, std::string_view text);

}  // namespace korvaxi
