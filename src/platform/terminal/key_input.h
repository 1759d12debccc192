// The keyboard of the user's terminal: its bytes read and decoded, the keys typed while the
// program works kept in order, the wake-up from another thread, and every wait for them.
// Used from the program's thread only, except `Wake`.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_decoder.h"

namespace korvaxi::platform {

/// What the waits need of the rest of the terminal.
class KeyInputHooks {
 public:
  /// Appends the events that one decoded input makes to `events` (none for a mouse report
  /// nobody asked for, or a key the terminal sees to itself).
  virtual void Convert(const DecodedInput& input, std::deque<InputEvent>& events) = 0;
  /// Called before a wait for a key blocks: what the user should see is drawn.
  virtual void BeforeBlocking() = 0;
  /// Sees to stops, continuations and resizes that came during a wait.
  virtual void SeeToHostEvents() = 0;

 protected:
  ~KeyInputHooks() = default;
};

class KeyInput {
 public:
  KeyInput(int in_fd, KeyDecoder decoder, KeyInputHooks& hooks);
  ~KeyInput();
  KeyInput(const KeyInput&) = delete;
  KeyInput& operator=(const KeyInput&) = delete;

  /// Waits for the next event; nothing once the input has ended.
  std::optional<InputEvent> Next();
  /// Waits until `Wake` is called (a call since the last wait counts) or the key `code` is
  /// typed: true for the key. Other events meanwhile come from `Next` later, in order.
  bool WaitForWakeOrKey(std::uint16_t code);
  /// Whether the key `code` has been typed, without waiting for one (only for the moment
  /// that tells a lone Esc from a key's sequence); other events come from `Next` later.
  bool TakeTypedKey(std::uint16_t code);
  /// Drops every event typed so far, those the two waits above kept as well, and the rest of
  /// a paste begun meanwhile; `Next` then gives only what is typed later.
  void DropTyped();
  /// Ends the current or the next `WaitForWakeOrKey`; safe to call from any thread.
  void Wake();
  /// Waits `milliseconds`, seeing to stops and resizes meanwhile.
  void Pause(int milliseconds);
  /// Whether a decoded input or unread bytes wait (a key typed ahead).
  bool InputWaiting();
  /// Whether the input has ended and every event made before has been taken: `Next` gives
  /// nothing from now on.
  bool Ended() const {
    return end_of_input_ && typed_ahead_.empty() && made_.empty() && !decoder_.HasKey();
  }
  /// Drops the events left of mouse reports.
  void DropMouseEvents() { made_.clear(); }

 private:
  std::optional<InputEvent> NextMade();
  void ReadInput();
  void ReadWhatWasTyped();
  bool KeepUntil(std::uint16_t code);

  const int in_fd_;
  KeyDecoder decoder_;
  KeyInputHooks& hooks_;
  bool end_of_input_ = false;
  // Events made from one decoded input and not yet taken: only those of a mouse report
  // (a wheel's keys) stay here.
  std::deque<InputEvent> made_;
  std::deque<InputEvent> typed_ahead_;  // events typed during a wake wait, for `Next`
  bool drop_paste_ = false;             // the paste under way was typed before `DropTyped`
  int wake_fds_[2] = {-1, -1};          // a pipe: a byte in it ends a wake wait
};

}  // namespace korvaxi::platform
