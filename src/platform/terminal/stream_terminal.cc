/*
 * Converts console text for standard output and blocks key waits on the wake flag alone.
 */
#include "platform/terminal/stream_terminal.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace korvaxi::platform {

StreamTerminal::StreamTerminal(const std::string& why, GlyphMap glyphs)
    : glyphs_(std::move(glyphs)) {
  std::fputs(why.c_str(), stderr);
}

void StreamTerminal::ConsoleWrite(std::string_view text) {
  std::string utf8 = glyphs_.ConsoleText(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  // Buffered text could otherwise stay unseen through a following pause or wait.
  std::fflush(stdout);
  // Takes the unconverted text, where one byte is one column; UTF-8 may need several.
  FollowConsoleText(text);
}

void StreamTerminal::Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool StreamTerminal::WaitForWakeOrKey(std::uint16_t) {
  woken_.Wait();
  return false;
}

}  // namespace korvaxi::platform
