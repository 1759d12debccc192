// The run's few words on the console (standard output).
#pragma once

#include <string_view>

#include "platform/terminal/terminal.h"

namespace korvaxi {

/// Writes `text` and a line end to the console.
void WriteConsoleLine(platform::Terminal& terminal, std::string_view text);
/// The prompt under each message on the console that ends the run.
inline constexpr std::string_view kAnyKeyPrompt = "Weiter mit beliebiger Taste...";

/// Waits for one key press without echo (returns at the end of input).
void WaitForAnyKey(platform::Terminal& terminal);
/// Writes `kAnyKeyPrompt` as a line and waits for one key press.
void PromptForAnyKey(platform::Terminal& terminal);

}  // namespace korvaxi
