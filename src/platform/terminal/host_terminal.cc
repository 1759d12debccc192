// The user's terminal, composed of its parts: the line modes (tty_modes.h), what is sent to
// it (screen_output.h), the keyboard and every wait (key_input.h) and the mouse
// (mouse_clicks.h). Draws come from the program's thread and, for updates that were held
// back to keep to about 30 a second, from one helper thread; a mutex orders them.
#include "platform/terminal/host_terminal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/terminal/glyph_map.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_input.h"
#include "platform/terminal/key_tables.h"
#include "platform/terminal/mouse_clicks.h"
#include "platform/terminal/screen_output.h"
#include "platform/terminal/stream_terminal.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo_caps.h"
#include "platform/terminal/tty_modes.h"
#include "text/terminal_safe.h"

namespace korvaxi::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMinInterval = std::chrono::milliseconds(33);  // about 30 draws a second
constexpr auto kSettle = std::chrono::milliseconds(5);
// How soon a resize is redrawn while the program works without waiting for a key.
constexpr auto kResizeCheck = std::chrono::milliseconds(100);

KeyDecoder DecoderFor(const TerminalCaps& caps, const GlyphMap& glyphs) {
  KeyDecoder decoder(caps.keys);
  if (std::array<int, 128> characters; glyphs.EightBitCharacters(characters)) {
    decoder.SetEightBitCharacters(characters);
  }
  return decoder;
}

class HostTerminal : public Terminal, private KeyInputHooks {
 public:
  HostTerminal(int in_fd, int out_fd, TerminalCaps caps, ColourMode mode, GlyphMap glyphs);
  ~HostTerminal() override;

  void Update(const VideoMemory& video, bool boxes_open, FocusRows focus,
              UpdateReason reason) override;
  std::optional<InputEvent> ReadEvent() override;
  void ConsoleWrite(std::string_view text) override;
  void Pause(int milliseconds) override;
  void HideCursor() override;
  void RestoreCursor() override;
  void GuardBreakKeys() override;
  void RestoreBreakKeys() override;
  void ReportMouse(bool on) override;
  bool Monochrome() override { return monochrome_; }
  bool ShowsUnicode() override { return output_.ShowsUnicode(); }
  bool Interactive() override { return true; }
  bool WaitForWakeOrKey(std::uint16_t code) override { return input_.WaitForWakeOrKey(code); }
  void Wake() override { input_.Wake(); }
  bool TakeTypedKey(std::uint16_t code) override { return input_.TakeTypedKey(code); }
  void DropTypedInput() override { input_.DropTyped(); }
  bool KeyWaiting() override { return input_.InputWaiting(); }
  bool InputEnded() override { return input_.Ended(); }

 private:
  void Convert(const DecodedInput& input, std::deque<InputEvent>& events) override;
  void BeforeBlocking() override;
  void SeeToHostEvents() override;

  void DrawLocked();
  void FlushLocked() {
    if (dirty_) DrawLocked();
  }
  bool HandleHostEventsLocked();
  void RetakeLocked();
  void RedrawLocked();
  void SetWaiting(bool waiting, bool flush);
  void FlushLoop();

  const bool monochrome_;
  TtyModes modes_;
  KeyInput input_;
  MouseClicks clicks_;

  std::mutex mutex_;  // guards everything below and every write to the terminal
  std::condition_variable wake_;
  ScreenOutput output_;
  VideoMemory wanted_{};
  bool wanted_boxes_ = false;
  bool dirty_ = false;
  bool mouse_wanted_ = false;  // mouse reports asked for while the boxes are shown
  FocusRows focus_;            // the rows to be seen, as the last update gave them
  Clock::time_point last_draw_{};
  Clock::time_point first_pending_{};  // when the oldest change not yet drawn came
  bool stopping_ = false;
  bool waiting_ = false;  // in a key wait or pause, which see to resizes themselves
  bool ended_ = false;    // the exit chain has put the terminal back: no full-screen view again
  std::thread flusher_;
};

HostTerminal::HostTerminal(int in_fd, int out_fd, TerminalCaps caps, ColourMode mode,
                           GlyphMap glyphs)
    : monochrome_(mode == ColourMode::kMonochrome),
      modes_(in_fd),
      input_(in_fd, DecoderFor(caps, glyphs), *this),
      output_(out_fd, std::move(caps), mode, std::move(glyphs)) {
  TerminalRestoreBytes bytes;
  bytes.leave_full_screen = LeaveFullScreenBytes(output_.Caps(), true);
  bytes.normal = NormalBytes(output_.Caps());
  ArmTerminalRestore(in_fd, out_fd, bytes);
  WatchResize();
  WatchStops();
  // The helper thread takes no signals: the handlers run on the program's thread.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  flusher_ = std::thread([this] { FlushLoop(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

HostTerminal::~HostTerminal() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    output_.Leave();
  }
  wake_.notify_all();
  flusher_.join();
  UnwatchStops();
  RestoreTerminalNow();
  DisarmTerminalRestore();
}

void HostTerminal::DrawLocked() {
  dirty_ = false;
  last_draw_ = Clock::now();
  if (!wanted_boxes_ || ended_) {
    output_.Leave();
    return;
  }
  output_.Draw(wanted_, focus_, mouse_wanted_);
}

void HostTerminal::ReportMouse(bool on) {
  std::lock_guard lock(mutex_);
  mouse_wanted_ = on;
  if (!on) {
    input_.DropMouseEvents();
    clicks_.Forget();
  }
  output_.SetMouse(on);
}

// Continued: the program's modes again, and the whole page drawn anew, as whatever ran
// meanwhile may have written over it.
void HostTerminal::RetakeLocked() {
  modes_.Resume();
  if (output_.Retake() && wanted_boxes_ && !ended_) DrawLocked();
}

void HostTerminal::Update(const VideoMemory& video, bool boxes_open, FocusRows focus,
                          UpdateReason reason) {
  std::lock_guard lock(mutex_);
  focus_ = focus;
  wanted_ = video;
  wanted_boxes_ = boxes_open;
  if (!dirty_) first_pending_ = Clock::now();
  dirty_ = true;
  if (reason == UpdateReason::kKeyWait || reason == UpdateReason::kPause ||
      reason == UpdateReason::kExit) {
    DrawLocked();
  } else {
    wake_.notify_one();  // drawn soon, together with what follows it
  }
}

void HostTerminal::FlushLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // While the program works (a long encoding or copy) nothing else looks at resizes.
    if (waiting_) {
      wake_.wait(lock, [this] { return stopping_ || dirty_ || !waiting_; });
    } else {
      wake_.wait_for(lock, kResizeCheck, [this] { return stopping_ || dirty_; });
    }
    if (stopping_) break;
    if (!waiting_ && HandleHostEventsLocked()) continue;
    if (!dirty_) continue;
    // A moment's grace lets a box and its texts, or a whole redrawn list, go out as one.
    auto due = std::max(last_draw_ + kMinInterval, first_pending_ + kSettle);
    if (wake_.wait_until(lock, due, [this] { return stopping_; })) break;
    FlushLocked();
  }
}

void HostTerminal::RedrawLocked() {
  if (!output_.FullScreen()) return;
  output_.Forget();
  DrawLocked();
}

void HostTerminal::SetWaiting(bool waiting, bool flush) {
  {
    std::lock_guard lock(mutex_);
    if (flush) FlushLocked();  // what the user should see before the wait
    waiting_ = waiting;
  }
  wake_.notify_one();
}

void HostTerminal::SeeToHostEvents() {
  std::lock_guard lock(mutex_);
  HandleHostEventsLocked();
}

void HostTerminal::BeforeBlocking() {
  std::lock_guard lock(mutex_);
  FlushLocked();
}

// Stops and continuations from outside, and resizes; true when one was seen to.
bool HostTerminal::HandleHostEventsLocked() {
  bool handled = false;
  if (TakeStopRequest()) {
    if (!ended_) {
      output_.GiveBack();
      modes_.Suspend();
    }
    StopNow();
    TakeContinued();  // the continuation is seen to here
    if (!ended_) RetakeLocked();
    handled = true;
  } else if (TakeContinued()) {
    if (!ended_) RetakeLocked();  // stopped by a signal that cannot be caught
    handled = true;
  }
  if (TakeResize()) {
    RedrawLocked();
    handled = true;
  }
  return handled;
}

std::optional<InputEvent> HostTerminal::ReadEvent() {
  SetWaiting(true, false);  // the wait draws the frame before it blocks
  std::optional<InputEvent> event = input_.Next();
  SetWaiting(false, false);
  return event;
}

// Mouse reports while they are asked for, and pasted text; Ctrl-L repaints while a page is
// shown and is no key then.
void HostTerminal::Convert(const DecodedInput& input, std::deque<InputEvent>& events) {
  static const std::uint16_t kCtrlL = PlainKeyCode(0x0C);
  std::lock_guard lock(mutex_);
  if (input.paste) {
    InputEvent paste;
    paste.kind = InputEvent::Kind::kPaste;
    paste.text = *input.paste;
    events.push_back(std::move(paste));
  } else if (input.mouse) {
    if (!mouse_wanted_) return;
    for (InputEvent& event : clicks_.Take(*input.mouse, output_.Part(), Clock::now())) {
      events.push_back(std::move(event));
    }
  } else if (input.key != kCtrlL || !output_.FullScreen()) {
    events.push_back(InputEvent::Key(input.key));
  } else {
    RedrawLocked();  // Ctrl-L: the terminal cleared and the whole page drawn again
  }
}

void HostTerminal::ConsoleWrite(std::string_view text) {
  std::lock_guard lock(mutex_);
  // The console is the normal screen; the boxes come back with the next update.
  dirty_ = false;
  output_.WriteConsole(text);
  FollowConsoleText(text);
}

void HostTerminal::Pause(int milliseconds) {
  SetWaiting(true, true);
  input_.Pause(milliseconds);
  SetWaiting(false, false);
}

void HostTerminal::HideCursor() {
  std::lock_guard lock(mutex_);
  output_.HideCursor();
}

void HostTerminal::RestoreCursor() {
  std::lock_guard lock(mutex_);
  output_.ShowCursor();
}

void HostTerminal::GuardBreakKeys() {
  std::lock_guard lock(mutex_);
  modes_.SetRaw();
}

void HostTerminal::RestoreBreakKeys() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  dirty_ = false;
  output_.Leave();
  modes_.SetUser();
}

ColourMode ColourModeFor(const TerminalCaps& caps) {
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != 0) return ColourMode::kMonochrome;
  if (caps.colours >= 16) return ColourMode::kSixteen;
  if (caps.colours >= 8) return ColourMode::kEight;
  return ColourMode::kMonochrome;
}

// Why a terminal cannot show the screen, as the line for standard error; empty when it can.
std::string WhyNoScreen(const TerminalCaps& caps) {
  constexpr const char* kOutcome = ", so no file can be chosen ";
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0) {
    return std::string("korvaxi: TERM is not set") + kOutcome +
           "(set TERM to the terminal's type, such as xterm-256color)\n";
  }
  std::string line = "korvaxi: the terminal type TERM=";
  line += TerminalSafe(term);
  if (!caps.known) {
    line += " is not in the terminfo database";
    line += kOutcome;
    return line + "(set TERM to a type it holds, such as xterm-256color)\n";
  }
  if (!caps.addressable) {
    line += " cannot place the cursor";
    line += kOutcome;
    return line + "(start korvaxi in a terminal that can, such as xterm-256color)\n";
  }
  return {};
}

}  // namespace

std::unique_ptr<Terminal> MakeHostTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return std::make_unique<StreamTerminal>(
        "korvaxi: standard input or output is not a terminal, so no file can be chosen "
        "(start korvaxi in a terminal to attach files)\n",
        GlyphMap());
  }
  TerminalCaps caps = LoadTerminalCaps(STDOUT_FILENO);
  GlyphMap glyphs(LocaleCodeset(), caps.line_drawing, caps.enter_line_drawing,
                  caps.exit_line_drawing);
  if (std::string why = WhyNoScreen(caps); !why.empty()) {
    return std::make_unique<StreamTerminal>(why, std::move(glyphs));
  }
  ColourMode mode = ColourModeFor(caps);
  return std::make_unique<HostTerminal>(STDIN_FILENO, STDOUT_FILENO, std::move(caps), mode,
                                        std::move(glyphs));
}

}  // namespace korvaxi::platform
