/*
 * Puts lines on the terminal's console and blocks on its events until one that isn't a paste
 * arrives.
 */
#include "run/console.h"

#include <string>

namespace korvaxi {

void WriteConsoleLine(platform::Terminal& terminal, std::string_view text) {
  terminal.ConsoleWrite(std::string(text) + "\r\n");
}

void WaitForAnyKey(platform::Terminal& terminal) {
  // Pasted text is no key.
  std::optional<platform::InputEvent> event;
  // An empty event ends the loop too, so it can't spin once input is over.
  do {
    event = terminal.ReadEvent();
  } while (event && event->kind == platform::InputEvent::Kind::kPaste);
}

void PromptForAnyKey(platform::Terminal& terminal) {
  WriteConsoleLine(terminal, kAnyKeyPrompt);
  WaitForAnyKey(terminal);
}

}  // namespace korvaxi
