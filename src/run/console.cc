/*
 * Console output and key waiting go through the given terminal; each line ends in CR LF, and the
 * prompt is written before the key is read.
 */
#include "run/console.h"

#include <string>

namespace korvaxi {

void WriteConsoleLine(platform::Terminal& terminal, std::string_view text) {
  terminal.ConsoleWrite(std::string(text) + "\r\n");
}

void WaitForAnyKey(platform::Terminal& terminal) { terminal.ReadKey(); }

void PromptForAnyKey(platform::Terminal& terminal) {
  WriteConsoleLine(terminal, kAnyKeyPrompt);
  WaitForAnyKey(terminal);
}

}  // namespace korvaxi
