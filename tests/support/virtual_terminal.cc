/*
 * Plays scripted input to a program and records what it shows, writes and waits for. A read takes
 * keys typed during work first, then `events`, then `keys`; `worked_` holds the first kind back
 * until a wait, a look for a key or a drop has come.
 */
#include "support/virtual_terminal.h"

#include <cstdio>
#include <cstdlib>

namespace korvaxi::platform {

void VirtualTerminal::Update(const VideoMemory& video, bool boxes_open, FocusRows focus,
                             UpdateReason) {
  shown = video;
  shown_boxes_open = boxes_open;
  shown_focus = focus;
  ++updates;
}

std::optional<InputEvent> VirtualTerminal::ReadEvent() {
  ++key_waits;
  if (on_key_wait) on_key_wait(*this);
  // `kept_` comes first because its keys were taken from the front of `busy_keys`: this order
  // keeps the order of typing.
  for (std::deque<std::uint16_t>* typed : {&kept_, &busy_keys}) {
    if (typed->empty() || !worked_) continue;
    std::uint16_t code = typed->front();
    typed->pop_front();
    return InputEvent::Key(code);
  }
  if (!events.empty()) {
    InputEvent event = std::move(events.front());
    events.pop_front();
    return event;
  }
  if (keys.empty()) {
    // The first 1000 reads at the end return nothing; the 1001st aborts.
    if (++reads_after_end > kMostReadsAfterEnd) {
      std::fputs("VirtualTerminal: the program keeps reading keys after its input ended\n", stderr);
      std::abort();
    }
    return std::nullopt;
  }
  std::uint16_t code = keys.front();
  keys.pop_front();
  return InputEvent::Key(code);
}

bool VirtualTerminal::InputEnded() {
  return reads_after_end > 0 && events.empty() && keys.empty() && busy_keys.empty() &&
         kept_.empty();
}

void VirtualTerminal::ConsoleWrite(std::string_view text) {
  console.append(text);
  FollowConsoleText(text);
}

void VirtualTerminal::Pause(int milliseconds) {
  paused_ms += milliseconds;
  if (on_pause) on_pause(*this);
}

bool VirtualTerminal::TakeTypedKey(std::uint16_t code) {
  worked_ = true;
  while (!busy_keys.empty()) {
    std::uint16_t key = busy_keys.front();
    busy_keys.pop_front();
    // With 1, 2, 3 typed and 2 wanted, 1 moves to `kept_`, 2 is used up and 3 stays in
    // `busy_keys`.
    if (key == code) return true;
    kept_.push_back(key);
  }
  return false;
}

void VirtualTerminal::DropTypedInput() {
  worked_ = true;
  kept_.clear();
  busy_keys.clear();
}

bool VirtualTerminal::WaitForWakeOrKey(std::uint16_t code) {
  if (TakeTypedKey(code)) return true;
  woken_.Wait();
  return false;
}

void VirtualTerminal::Wake() { woken_.Set(); }

}  // namespace korvaxi::platform
