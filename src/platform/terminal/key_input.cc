#include "platform/terminal/key_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/terminal/terminal_signals.h"

namespace korvaxi::platform {

KeyInput::KeyInput(int in_fd, KeyDecoder decoder, KeyInputHooks& hooks)
    : in_fd_(in_fd), decoder_(std::move(decoder)), hooks_(hooks) {
  if (pipe2(wake_fds_, O_NONBLOCK | O_CLOEXEC) != 0) wake_fds_[0] = wake_fds_[1] = -1;
}

KeyInput::~KeyInput() {
  for (int fd : wake_fds_) {
    if (fd >= 0) close(fd);
  }
}

bool KeyInput::InputWaiting() {
  if (decoder_.HasKey()) return true;
  pollfd fd{in_fd_, POLLIN, 0};
  return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
}

// The next event made from what was decoded.
std::optional<InputEvent> KeyInput::NextMade() {
  while (made_.empty()) {
    std::optional<DecodedInput> input = decoder_.TakeInput();
    if (!input) return std::nullopt;
    if (input->paste && std::exchange(drop_paste_, false)) continue;
    hooks_.Convert(*input, made_);
  }
  InputEvent event = std::move(made_.front());
  made_.pop_front();
  return event;
}

std::optional<InputEvent> KeyInput::Next() {
  while (true) {
    if (!typed_ahead_.empty()) {
      InputEvent event = std::move(typed_ahead_.front());
      typed_ahead_.pop_front();
      return event;
    }
    if (auto event = NextMade()) return event;
    if (end_of_input_) return std::nullopt;
    if (!InputWaiting()) hooks_.BeforeBlocking();  // a frame held back for input that made no key
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {ResizeWakeFd(), POLLIN, 0}};
    bool waiting = decoder_.Pending() || decoder_.Pasting();
    int ready = poll(fds, ResizeWakeFd() >= 0 ? 2 : 1, waiting ? kEscapeWaitMs : -1);
    int poll_error = errno;
    hooks_.SeeToHostEvents();
    if (ready < 0) {
      if (poll_error == EINTR || poll_error == EAGAIN) continue;
      end_of_input_ = true;
      continue;
    }
    if (ready == 0) {
      decoder_.Timeout(kEscapeWaitMs);
      continue;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
  }
}

// One read takes what the terminal has sent at once (a whole paste of a few kilobytes), so
// that keys sent after a paste's end mark in the same write go with the paste.
void KeyInput::ReadInput() {
  unsigned char bytes[4096];
  ssize_t count = read(in_fd_, bytes, sizeof bytes);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    decoder_.Timeout(kEscapeWaitMs);  // what was begun counts as typed
    end_of_input_ = true;
    return;
  }
  decoder_.AddRead(bytes, static_cast<std::size_t>(count));
}

// Takes the events decoded so far: true when the key `code` is among them (the events
// after it stay); the others are kept for `Next`.
bool KeyInput::KeepUntil(std::uint16_t code) {
  while (auto event = NextMade()) {
    if (event->IsKey(code)) return true;
    typed_ahead_.push_back(std::move(*event));
  }
  return false;
}

bool KeyInput::WaitForWakeOrKey(std::uint16_t code) {
  while (true) {
    if (KeepUntil(code)) return true;
    // Once the input has ended only a wake can come. Without the pipe (none could be made
    // at the start) the caller is woken now and then to look for itself.
    bool no_pipe = wake_fds_[0] < 0;
    pollfd fds[2] = {{wake_fds_[0], POLLIN, 0}, {end_of_input_ ? -1 : in_fd_, POLLIN, 0}};
    int ready = poll(fds, 2, decoder_.Pending() || no_pipe ? kEscapeWaitMs : -1);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    if (ready == 0) {
      decoder_.Timeout(kEscapeWaitMs);
      if (no_pipe) return false;
      continue;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
    if (fds[0].revents & POLLIN) {
      char drained[64];
      while (read(wake_fds_[0], drained, sizeof drained) > 0) {
      }
      return KeepUntil(code);  // a key typed with the wake still counts
    }
  }
}

// Reads every byte the terminal has sent so far; a lone Esc among them is settled.
void KeyInput::ReadWhatWasTyped() {
  while (!end_of_input_) {
    pollfd fd{in_fd_, POLLIN, 0};
    // A lone Esc is told from the start of a key's sequence only after a moment.
    int ready = poll(&fd, 1, decoder_.Pending() ? kEscapeWaitMs : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      if (ready == 0 && decoder_.Pending()) decoder_.Timeout(kEscapeWaitMs);
      break;
    }
    ReadInput();
  }
}

bool KeyInput::TakeTypedKey(std::uint16_t code) {
  ReadWhatWasTyped();
  bool typed = false;
  while (auto event = NextMade()) {
    if (!typed && event->IsKey(code)) {
      typed = true;
    } else {
      typed_ahead_.push_back(std::move(*event));
    }
  }
  return typed;
}

void KeyInput::DropTyped() {
  ReadWhatWasTyped();
  while (NextMade()) {
  }
  typed_ahead_.clear();
  drop_paste_ = decoder_.Pasting();
}

void KeyInput::Wake() {
  const char byte = 1;
  // A full pipe holds a wake already.
  [[maybe_unused]] ssize_t written = write(wake_fds_[1], &byte, 1);
}

void KeyInput::Pause(int milliseconds) {
  using Clock = std::chrono::steady_clock;
  auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) break;
    pollfd fd{ResizeWakeFd(), POLLIN, 0};
    poll(&fd, fd.fd >= 0 ? 1 : 0, static_cast<int>(left.count()));
    hooks_.SeeToHostEvents();
  }
}

}  // namespace korvaxi::platform
