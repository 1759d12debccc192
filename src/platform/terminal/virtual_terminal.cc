/*
 * Acts as a terminal held in memory: it copies each frame, hands out queued keys and adds up
 * pauses without waiting.
 */
#include "platform/terminal/virtual_terminal.h"

namespace korvaxi::platform {

void VirtualTerminal::Update(const VideoMemory& video, bool boxes_open, UpdateReason) {
  shown = video;
  shown_boxes_open = boxes_open;
  ++updates;
}

std::optional<std::uint16_t> VirtualTerminal::ReadKey() {
  ++key_waits;
  // Runs before the queue is looked at, so a key it queues is returned by this same call.
  if (on_key_wait) on_key_wait(*this);
  if (keys.empty()) return std::nullopt;
  std::uint16_t code = keys.front();
  keys.pop_front();
  return code;
}

void VirtualTerminal::ConsoleWrite(std::string_view text) {
  console.append(text);
  FollowConsoleText(text);
}

void VirtualTerminal::Pause(int milliseconds) { paused_ms += milliseconds; }

}  // namespace korvaxi::platform
