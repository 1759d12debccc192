#include "platform/terminal/virtual_terminal.h"

namespace korvaxi::platform {

void VirtualTerminal::Update(const VideoMemory& video, bool boxes_open, UpdateReason) {
  shown = video;
  shown_boxes_open = boxes_open;
  ++updates;
}

std::optional<std::uint16_t> VirtualTerminal::ReadKey() {
  ++key_waits;
  if (on_key_wait) on_key_wait(*this);
  if (keys.empty()) return std::nullopt;
  std::uint16_t code = keys.front();
  keys.pop_front();
  return code;
}

void VirtualTerminal::ConsoleWrite(std::string_view text) {
  console.append(text);
  for (char ch : text) {
    if (ch == '\n') {
      cursor_column = 0;
      if (cursor_row < kScreenRows - 1) ++cursor_row;
    } else if (ch != '\r') {
      ++cursor_column;
    }
  }
}

void VirtualTerminal::Pause(int milliseconds) { paused_ms += milliseconds; }

void VirtualTerminal::GetCursor(int& column, int& row) {
  column = cursor_column;
  row = cursor_row;
}

void VirtualTerminal::SetCursor(int column, int row) {
  cursor_column = column;
  cursor_row = row;
}

}  // namespace korvaxi::platform
