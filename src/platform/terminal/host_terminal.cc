// The user's terminal: the 80 x 25 cells drawn through the terminal's own control strings
// (terminfo) on its full-screen view while boxes are open, keys read raw and decoded, the
// console on the normal screen. Draws come from the program's thread and, for updates that
// were held back to keep to about 30 a second, from one helper thread; a mutex orders them.
#include "platform/terminal/host_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/terminal/frame_strings.h"
#include "platform/terminal/glyph_map.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_tables.h"
#include "platform/terminal/terminal_render.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo_caps.h"
#include "platform/terminal/wake_flag.h"
#include "platform/terminal/write_all.h"
#include "text/cp437.h"

namespace korvaxi::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMinInterval = std::chrono::milliseconds(33);  // about 30 draws a second
constexpr auto kSettle = std::chrono::milliseconds(5);
// How soon a resize is redrawn while the program works without waiting for a key.
constexpr auto kResizeCheck = std::chrono::milliseconds(100);
// Two presses of the left button on one cell within this time are a double click.
constexpr auto kDoubleClick = std::chrono::milliseconds(500);
// Rows the wheel moves the highlight by.
constexpr int kWheelRows = 3;

// The console of a run without a terminal that can show the screen: text to standard
// output, no keys. `why` is the line for standard error that says so.
class StreamTerminal : public Terminal {
 public:
  StreamTerminal(const std::string& why, GlyphMap glyphs) : glyphs_(std::move(glyphs)) {
    std::fputs(why.c_str(), stderr);
  }
  void Update(const VideoMemory&, bool, UpdateReason) override {}
  std::optional<std::uint16_t> ReadKey() override { return std::nullopt; }
  void ConsoleWrite(std::string_view text) override {
    std::string utf8 = glyphs_.ConsoleText(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
    FollowConsoleText(text);
  }
  void Pause(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  void HideCursor() override {}
  void RestoreCursor() override {}
  void GuardBreakKeys() override {}
  void RestoreBreakKeys() override {}
  bool Monochrome() override { return false; }
  bool Interactive() override { return false; }
  // No keys come: only a wake ends the wait.
  bool WaitForWakeOrKey(std::uint16_t) override {
    woken_.Wait();
    return false;
  }
  void Wake() override { woken_.Set(); }
  bool TakeTypedKey(std::uint16_t) override { return false; }

 private:
  const GlyphMap glyphs_;
  WakeFlag woken_;
};

class HostTerminal : public Terminal {
 public:
  HostTerminal(int in_fd, int out_fd, TerminalCaps caps, ColourMode mode, GlyphMap glyphs);
  ~HostTerminal() override;

  void Update(const VideoMemory& video, bool boxes_open, UpdateReason reason) override;
  std::optional<std::uint16_t> ReadKey() override;
  void ConsoleWrite(std::string_view text) override;
  void Pause(int milliseconds) override;
  void HideCursor() override;
  void RestoreCursor() override;
  void GuardBreakKeys() override;
  void RestoreBreakKeys() override;
  void ReportMouse(bool on) override;
  bool Monochrome() override { return mode_ == ColourMode::kMonochrome; }
  bool Interactive() override { return true; }
  bool WaitForWakeOrKey(std::uint16_t code) override;
  void Wake() override;
  bool TakeTypedKey(std::uint16_t code) override;

 private:
  void DrawLocked();
  void LeaveFullScreenLocked();
  void FlushLocked() {
    if (dirty_) DrawLocked();
  }
  void HandleHostEvents();
  bool HandleHostEventsLocked();
  void GiveBackLocked();
  void RetakeLocked();
  void RedrawLocked();
  bool Repaint();
  const VideoMemory& ViewLocked(int columns, int rows, VideoMemory& shifted);
  void SetWaiting(bool waiting, bool for_key = false);
  bool InputWaiting();
  RenderStrings Strings(int screen_rows) const;
  std::optional<std::uint16_t> WaitForKey();
  std::optional<std::uint16_t> NextKey();
  /// Reads what the keyboard has sent into the decoder; notes the end of input.
  void ReadInput();
  void KeysFromMouse(const MouseReport& report);
  void FlushLoop();

  const int in_fd_, out_fd_;
  const TerminalCaps caps_;
  const ColourMode mode_;
  const GlyphMap glyphs_;
  const std::string hint_;  // the small terminal's hint in the locale's characters
  termios user_modes_{};
  termios raw_modes_{};
  KeyDecoder decoder_;
  bool end_of_input_ = false;
  std::deque<std::uint16_t> mouse_keys_;   // keys made from mouse reports, not yet taken
  std::deque<std::uint16_t> typed_ahead_;  // keys typed during a wake wait, for ReadKey
  int wake_fds_[2] = {-1, -1};             // a pipe: a byte in it ends a wake wait
  Clock::time_point last_click_{};
  int last_click_column_ = -1, last_click_row_ = -1;

  std::mutex mutex_;  // guards everything below and every write to the terminal
  std::condition_variable wake_;
  VideoMemory wanted_{};
  bool wanted_boxes_ = false;
  bool dirty_ = false;
  bool full_screen_ = false;
  bool resume_full_screen_ = false;  // given back for a stop while the boxes were shown
  bool cursor_hidden_ = false;
  bool guarded_ = false;       // the break keys are guarded: the raw modes are set
  bool mouse_wanted_ = false;  // mouse reports asked for while the boxes are shown
  bool mouse_shown_ = false;   // and switched on at the terminal
  int cursor_row_seen_ = 0;    // the program's cursor row at the last update
  int view_top_ = 0;           // the first screen row shown on a terminal too low for all
  bool have_shown_ = false;
  VideoMemory shown_{};
  Pen pen_;  // the terminal's style after the last frame; colours stay set between frames
  Clock::time_point last_draw_{};
  Clock::time_point first_pending_{};  // when the oldest change not yet drawn came
  bool stopping_ = false;
  bool waiting_ = false;  // in a key wait or pause, which see to resizes themselves
  bool ended_ = false;    // the exit chain has put the terminal back: no full-screen view again
  std::thread flusher_;
};

HostTerminal::HostTerminal(int in_fd, int out_fd, TerminalCaps caps, ColourMode mode,
                           GlyphMap glyphs)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      caps_(std::move(caps)),
      mode_(mode),
      glyphs_(std::move(glyphs)),
      hint_(glyphs_.Utf8() ? std::string() : glyphs_.ConsoleText(kTooSmallHintCp437)),
      decoder_(caps_.keys) {
  if (std::array<int, 128> characters; glyphs_.EightBitCharacters(characters)) {
    decoder_.SetEightBitCharacters(characters);
  }
  tcgetattr(in_fd_, &user_modes_);
  TerminalRestoreBytes bytes;
  bytes.leave_full_screen =
      caps_.reset + caps_.clear + caps_.mouse_off + caps_.paste_off + caps_.leave_full_screen;
  bytes.normal = caps_.reset + caps_.keypad_off + caps_.show_cursor;
  ArmTerminalRestore(in_fd_, out_fd_, bytes);
  WatchResize();
  WatchStops();
  if (pipe2(wake_fds_, O_NONBLOCK | O_CLOEXEC) != 0) wake_fds_[0] = wake_fds_[1] = -1;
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
    LeaveFullScreenLocked();
  }
  wake_.notify_all();
  flusher_.join();
  UnwatchStops();
  RestoreTerminalNow();
  DisarmTerminalRestore();
  for (int fd : wake_fds_) {
    if (fd >= 0) close(fd);
  }
}

RenderStrings HostTerminal::Strings(int screen_rows) const {
  RenderStrings strings = FrameStrings(caps_, mode_, screen_rows);
  if (!glyphs_.Utf8()) {
    strings.glyphs = &glyphs_;
    strings.hint = hint_;
  }
  return strings;
}

void HostTerminal::DrawLocked() {
  dirty_ = false;
  last_draw_ = Clock::now();
  if (!wanted_boxes_ || ended_) {
    LeaveFullScreenLocked();
    return;
  }
  std::string out;
  if (!full_screen_) {
    out += caps_.enter_full_screen + caps_.keypad_on;
    if (!glyphs_.Utf8()) out += caps_.enable_line_drawing;
    out += caps_.paste_on;
    if (mouse_wanted_) out += caps_.mouse_on;
    mouse_shown_ = mouse_wanted_;
    if (cursor_hidden_) out += caps_.hide_cursor;
    full_screen_ = true;
    have_shown_ = false;
    SetFullScreenShown(true);
  }
  winsize size{};
  int columns = kScreenColumns, rows = kScreenRows;
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  VideoMemory shifted;
  const VideoMemory& view = ViewLocked(columns, rows, shifted);
  out += RenderFrame(have_shown_ ? &shown_ : nullptr, view, columns, rows, Strings(rows), &pen_);
  shown_ = view;
  have_shown_ = true;
  WriteAll(out_fd_, out);
}

// The part of the screen to show on a terminal of `columns` x `rows`: from the top, or,
// when it is too low for all 25 rows, moved down just as far as the program's cursor (the
// selector's highlighted row) needs to stay in view. A move of the view redraws it all.
const VideoMemory& HostTerminal::ViewLocked(int columns, int rows, VideoMemory& shifted) {
  int shown_rows = columns >= kScreenColumns && rows >= kScreenRows
                       ? kScreenRows
                       : std::clamp(rows - 1, 0, kScreenRows);  // the hint takes a row
  int top = shown_rows == 0
                ? 0
                : std::clamp(cursor_row_seen_ - shown_rows + 1, 0, kScreenRows - shown_rows);
  if (top != view_top_) {
    view_top_ = top;
    have_shown_ = false;
  }
  if (top == 0) return wanted_;
  for (int r = 0; r + top < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) shifted.At(c, r) = wanted_.At(c, r + top);
  }
  return shifted;
}

void HostTerminal::LeaveFullScreenLocked() {
  if (!full_screen_) return;
  WriteAll(out_fd_, caps_.reset + caps_.clear + (mouse_shown_ ? caps_.mouse_off : "") +
                        caps_.paste_off + caps_.keypad_off + caps_.leave_full_screen);
  mouse_shown_ = false;
  full_screen_ = false;
  have_shown_ = false;
  pen_ = Pen{};
  SetFullScreenShown(false);
}

void HostTerminal::ReportMouse(bool on) {
  std::lock_guard lock(mutex_);
  mouse_wanted_ = on;
  if (!on) {
    mouse_keys_.clear();
    last_click_row_ = -1;
  }
  if (!full_screen_ || on == mouse_shown_) return;
  WriteAll(out_fd_, on ? caps_.mouse_on : caps_.mouse_off);
  mouse_shown_ = on;
}

// A stop asked for from outside: the terminal as the program's end leaves it.
void HostTerminal::GiveBackLocked() {
  resume_full_screen_ = full_screen_;
  LeaveFullScreenLocked();
  WriteAll(out_fd_, caps_.reset + caps_.keypad_off + caps_.show_cursor);
  if (guarded_) tcsetattr(in_fd_, TCSADRAIN, &user_modes_);
}

// Continued: the program's modes again, and the whole page drawn anew, as whatever ran
// meanwhile may have written over it.
void HostTerminal::RetakeLocked() {
  if (guarded_) tcsetattr(in_fd_, TCSANOW, &raw_modes_);
  if (cursor_hidden_) WriteAll(out_fd_, caps_.hide_cursor);
  if (!full_screen_ && !resume_full_screen_) return;
  resume_full_screen_ = false;
  full_screen_ = false;  // entered again, so that a shell that left it cannot matter
  SetFullScreenShown(false);
  have_shown_ = false;
  if (wanted_boxes_ && !ended_) DrawLocked();
}

void HostTerminal::Update(const VideoMemory& video, bool boxes_open, UpdateReason reason) {
  int column = 0, row = 0;
  GetCursor(column, row);
  std::lock_guard lock(mutex_);
  cursor_row_seen_ = row;
  wanted_ = video;
  wanted_boxes_ = boxes_open;
  if (!dirty_) first_pending_ = Clock::now();
  dirty_ = true;
  // A key typed ahead changes the screen again at once: its frame is drawn, not this one.
  if (reason == UpdateReason::kKeyWait && InputWaiting()) {
    wake_.notify_one();  // drawn in any case soon, should no key follow after all
  } else if (reason == UpdateReason::kKeyWait || reason == UpdateReason::kPause ||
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
  if (!full_screen_) return;
  have_shown_ = false;
  DrawLocked();
}

// Ctrl-L: the terminal cleared and the whole page drawn again; false when no page is shown.
bool HostTerminal::Repaint() {
  std::lock_guard lock(mutex_);
  if (!full_screen_) return false;
  RedrawLocked();
  return true;
}

bool HostTerminal::InputWaiting() {
  if (decoder_.HasKey()) return true;
  pollfd fd{in_fd_, POLLIN, 0};
  return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
}

void HostTerminal::SetWaiting(bool waiting, bool for_key) {
  {
    std::lock_guard lock(mutex_);
    // What the user should see before the wait, unless a key is there to be read.
    if (waiting && !(for_key && InputWaiting())) FlushLocked();
    waiting_ = waiting;
  }
  wake_.notify_one();
}

void HostTerminal::HandleHostEvents() {
  std::lock_guard lock(mutex_);
  HandleHostEventsLocked();
}

// Stops and continuations from outside, and resizes; true when one was seen to.
bool HostTerminal::HandleHostEventsLocked() {
  bool handled = false;
  if (TakeStopRequest()) {
    if (!ended_) GiveBackLocked();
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

std::optional<std::uint16_t> HostTerminal::ReadKey() {
  SetWaiting(true, true);
  std::optional<std::uint16_t> key = WaitForKey();
  SetWaiting(false);
  return key;
}

// The next key typed, or made from a mouse report; Ctrl-L repaints while a page is shown
// and is no key then.
std::optional<std::uint16_t> HostTerminal::NextKey() {
  static const std::uint16_t kCtrlL = PlainKeyCode(0x0C);
  while (true) {
    if (!mouse_keys_.empty()) {
      std::uint16_t key = mouse_keys_.front();
      mouse_keys_.pop_front();
      return key;
    }
    std::optional<KeyInput> input = decoder_.TakeInput();
    if (!input) return std::nullopt;
    if (input->mouse) {
      KeysFromMouse(*input->mouse);
    } else if (input->key != kCtrlL || !Repaint()) {
      return input->key;
    }
  }
}

// While reports are asked for: a press of the left button is a click on its screen row
// (a second one on the same cell soon after, a double click), the wheel three Up or Down
// keys. Other buttons, moves and releases are nothing.
void HostTerminal::KeysFromMouse(const MouseReport& report) {
  constexpr int kModifierBits = 4 | 8 | 16;
  int button = report.button & ~kModifierBits;
  std::lock_guard lock(mutex_);
  if (!mouse_wanted_) return;
  if (button == 64 || button == 65) {
    std::uint16_t key = SpecialKeyCode(button == 64 ? SpecialKey::kUp : SpecialKey::kDown, 0);
    for (int i = 0; i < kWheelRows; ++i) mouse_keys_.push_back(key);
    return;
  }
  if (button != 0 || !report.press) return;
  int row = report.row + view_top_;
  if (row < 0 || row >= kScreenRows) return;
  auto now = Clock::now();
  bool double_click = row == last_click_row_ && report.column == last_click_column_ &&
                      now - last_click_ <= kDoubleClick;
  last_click_ = now;
  last_click_column_ = report.column;
  last_click_row_ = double_click ? -1 : row;  // a third press begins anew
  std::uint8_t scan = double_click ? kMouseDoubleClickScan : kMouseClickScan;
  mouse_keys_.push_back(static_cast<std::uint16_t>(scan << 8 | row));
}

std::optional<std::uint16_t> HostTerminal::WaitForKey() {
  while (true) {
    if (!typed_ahead_.empty()) {
      std::uint16_t key = typed_ahead_.front();
      typed_ahead_.pop_front();
      return key;
    }
    if (auto key = NextKey()) return key;
    if (end_of_input_) return std::nullopt;
    if (!InputWaiting()) {
      std::lock_guard lock(mutex_);
      FlushLocked();  // a frame held back for input that made no key
    }
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {ResizeWakeFd(), POLLIN, 0}};
    bool waiting = decoder_.Pending() || decoder_.Pasting();
    int ready = poll(fds, ResizeWakeFd() >= 0 ? 2 : 1, waiting ? kEscapeWaitMs : -1);
    int poll_error = errno;
    HandleHostEvents();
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

void HostTerminal::ReadInput() {
  unsigned char bytes[64];
  ssize_t count = read(in_fd_, bytes, sizeof bytes);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    decoder_.Timeout(kEscapeWaitMs);  // what was begun counts as typed
    end_of_input_ = true;
    return;
  }
  for (ssize_t i = 0; i < count; ++i) decoder_.Add(bytes[i]);
}

bool HostTerminal::WaitForWakeOrKey(std::uint16_t code) {
  while (true) {
    while (auto key = NextKey()) {
      if (*key == code) return true;
      typed_ahead_.push_back(*key);
    }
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
      // A key typed with the wake still counts.
      while (auto key = NextKey()) {
        if (*key == code) return true;
        typed_ahead_.push_back(*key);
      }
      return false;
    }
  }
}

bool HostTerminal::TakeTypedKey(std::uint16_t code) {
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
  bool typed = false;
  while (auto key = NextKey()) {
    if (!typed && *key == code) {
      typed = true;
    } else {
      typed_ahead_.push_back(*key);
    }
  }
  return typed;
}

void HostTerminal::Wake() {
  const char byte = 1;
  // A full pipe holds a wake already.
  [[maybe_unused]] ssize_t written = write(wake_fds_[1], &byte, 1);
}

void HostTerminal::ConsoleWrite(std::string_view text) {
  std::lock_guard lock(mutex_);
  // The console is the normal screen; the boxes come back with the next update.
  LeaveFullScreenLocked();
  dirty_ = false;
  WriteAll(out_fd_, glyphs_.ConsoleText(text));
  FollowConsoleText(text);
}

void HostTerminal::Pause(int milliseconds) {
  SetWaiting(true);
  auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) break;
    pollfd fd{ResizeWakeFd(), POLLIN, 0};
    poll(&fd, fd.fd >= 0 ? 1 : 0, static_cast<int>(left.count()));
    HandleHostEvents();
  }
  SetWaiting(false);
}

void HostTerminal::HideCursor() {
  std::lock_guard lock(mutex_);
  cursor_hidden_ = true;
  WriteAll(out_fd_, caps_.hide_cursor);
}

void HostTerminal::RestoreCursor() {
  std::lock_guard lock(mutex_);
  cursor_hidden_ = false;
  WriteAll(out_fd_, caps_.show_cursor);
}

void HostTerminal::GuardBreakKeys() {
  std::lock_guard lock(mutex_);
  termios& modes = raw_modes_;
  modes = user_modes_;
  // No signals from Ctrl-C, Ctrl-\ or Ctrl-Z, no flow control, no echo, byte by byte.
  modes.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  modes.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSANOW, &modes);
  guarded_ = true;
}

void HostTerminal::RestoreBreakKeys() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  dirty_ = false;
  guarded_ = false;
  LeaveFullScreenLocked();
  tcsetattr(in_fd_, TCSANOW, &user_modes_);
}

ColourMode ColourModeFor(const TerminalCaps& caps) {
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != 0) return ColourMode::kMonochrome;
  if (caps.colours >= 16) return ColourMode::kSixteen;
  if (caps.colours >= 8) return ColourMode::kEight;
  return ColourMode::kMonochrome;
}

// TERM's value for a message: control bytes and bytes past ASCII escaped.
std::string Shown(const char* value) {
  std::string out;
  for (const char* p = value; *p != 0; ++p) {
    auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x20 && byte < 0x7F) {
      out += *p;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    }
  }
  return out;
}

// Why a terminal cannot show the screen, as the line for standard error; empty when it can.
std::string WhyNoScreen(const TerminalCaps& caps) {
  constexpr const char* kOutcome = ", so no file can be chosen ";
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0) {
    return std::string("korvaxi: TERM is not set") + kOutcome +
           "(set TERM to the terminal's type, such as xterm-256color)\n";
  }
  if (!caps.known) {
    return "korvaxi: the terminal type TERM=" + Shown(term) + " is not in the terminfo database" +
           kOutcome + "(set TERM to a type it holds, such as xterm-256color)\n";
  }
  if (!caps.addressable) {
    return "korvaxi: the terminal type TERM=" + Shown(term) + " cannot place the cursor" +
           kOutcome + "(start korvaxi in a terminal that can, such as xterm-256color)\n";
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
