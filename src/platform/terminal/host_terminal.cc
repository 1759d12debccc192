// The user's terminal: the 80 x 25 cells drawn through the terminal's own control strings
// (terminfo) on its full-screen view while boxes are open, keys read raw and decoded, the
// console on the normal screen. Draws come from the program's thread and, for updates that
// were held back to keep to about 30 a second, from one helper thread; a mutex orders them.
#include "platform/terminal/host_terminal.h"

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
#include <mutex>
#include <thread>

#include "platform/terminal/frame_strings.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_render.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo_caps.h"
#include "text/cp437.h"

namespace korvaxi::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMinInterval = std::chrono::milliseconds(33);  // about 30 draws a second
constexpr auto kSettle = std::chrono::milliseconds(5);
// How soon a resize is redrawn while the program works without waiting for a key.
constexpr auto kResizeCheck = std::chrono::milliseconds(100);

void WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

// The console of a run without a terminal: text to standard output, no keys.
class StreamTerminal : public Terminal {
 public:
  StreamTerminal() {
    std::fputs(
        "korvaxi: standard input or output is not a terminal, so no file can be chosen "
        "(start korvaxi in a terminal to attach files)\n",
        stderr);
  }
  void Update(const VideoMemory&, bool, UpdateReason) override {}
  std::optional<std::uint16_t> ReadKey() override { return std::nullopt; }
  void ConsoleWrite(std::string_view text) override {
    std::string utf8 = Cp437TextToUtf8(text);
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
};

class HostTerminal : public Terminal {
 public:
  HostTerminal(int in_fd, int out_fd, TerminalCaps caps, ColourMode mode);
  ~HostTerminal() override;

  void Update(const VideoMemory& video, bool boxes_open, UpdateReason reason) override;
  std::optional<std::uint16_t> ReadKey() override;
  void ConsoleWrite(std::string_view text) override;
  void Pause(int milliseconds) override;
  void HideCursor() override;
  void RestoreCursor() override;
  void GuardBreakKeys() override;
  void RestoreBreakKeys() override;
  bool Monochrome() override { return mode_ == ColourMode::kMonochrome; }
  bool Interactive() override { return true; }

 private:
  void DrawLocked();
  void LeaveFullScreenLocked();
  void FlushLocked() {
    if (dirty_) DrawLocked();
  }
  void HandleResize();
  void RedrawLocked();
  void SetWaiting(bool waiting, bool for_key = false);
  bool InputWaiting();
  std::optional<std::uint16_t> WaitForKey();
  void FlushLoop();

  const int in_fd_, out_fd_;
  const TerminalCaps caps_;
  const ColourMode mode_;
  termios user_modes_{};
  KeyDecoder decoder_;
  bool end_of_input_ = false;

  std::mutex mutex_;  // guards everything below and every write to the terminal
  std::condition_variable wake_;
  VideoMemory wanted_{};
  bool wanted_boxes_ = false;
  bool dirty_ = false;
  bool full_screen_ = false;
  bool cursor_hidden_ = false;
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

HostTerminal::HostTerminal(int in_fd, int out_fd, TerminalCaps caps, ColourMode mode)
    : in_fd_(in_fd), out_fd_(out_fd), caps_(std::move(caps)), mode_(mode), decoder_(caps_.keys) {
  tcgetattr(in_fd_, &user_modes_);
  TerminalRestoreBytes bytes;
  bytes.leave_full_screen = caps_.reset + caps_.clear + caps_.leave_full_screen;
  bytes.normal = caps_.reset + caps_.keypad_off + caps_.show_cursor;
  ArmTerminalRestore(in_fd_, out_fd_, bytes);
  WatchResize();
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
  RestoreTerminalNow();
  DisarmTerminalRestore();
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
  out += RenderFrame(have_shown_ ? &shown_ : nullptr, wanted_, columns, rows,
                     FrameStrings(caps_, mode_, rows), &pen_);
  shown_ = wanted_;
  have_shown_ = true;
  WriteAllTo(out_fd_, out);
}

void HostTerminal::LeaveFullScreenLocked() {
  if (!full_screen_) return;
  WriteAllTo(out_fd_, caps_.reset + caps_.clear + caps_.keypad_off + caps_.leave_full_screen);
  full_screen_ = false;
  have_shown_ = false;
  pen_ = Pen{};
  SetFullScreenShown(false);
}

void HostTerminal::Update(const VideoMemory& video, bool boxes_open, UpdateReason reason) {
  std::lock_guard lock(mutex_);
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
    if (!waiting_ && TakeResize()) {
      RedrawLocked();
      continue;
    }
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

void HostTerminal::HandleResize() {
  if (!TakeResize()) return;
  std::lock_guard lock(mutex_);
  RedrawLocked();
}

std::optional<std::uint16_t> HostTerminal::ReadKey() {
  SetWaiting(true, true);
  std::optional<std::uint16_t> key = WaitForKey();
  SetWaiting(false);
  return key;
}

std::optional<std::uint16_t> HostTerminal::WaitForKey() {
  while (true) {
    if (auto key = decoder_.TakeKey()) return key;
    if (end_of_input_) return std::nullopt;
    if (!InputWaiting()) {
      std::lock_guard lock(mutex_);
      FlushLocked();  // a frame held back for input that made no key
    }
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {ResizeWakeFd(), POLLIN, 0}};
    int ready = poll(fds, ResizeWakeFd() >= 0 ? 2 : 1, decoder_.Pending() ? kEscapeWaitMs : -1);
    int poll_error = errno;
    HandleResize();
    if (ready < 0) {
      if (poll_error == EINTR || poll_error == EAGAIN) continue;
      end_of_input_ = true;
      continue;
    }
    if (ready == 0) {
      decoder_.Timeout(kEscapeWaitMs);
      continue;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      unsigned char bytes[64];
      ssize_t count = read(in_fd_, bytes, sizeof bytes);
      if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (count <= 0) {
        decoder_.Timeout(kEscapeWaitMs);  // what was begun counts as typed
        end_of_input_ = true;
        continue;
      }
      for (ssize_t i = 0; i < count; ++i) decoder_.Add(bytes[i]);
    }
  }
}

void HostTerminal::ConsoleWrite(std::string_view text) {
  std::lock_guard lock(mutex_);
  // The console is the normal screen; the boxes come back with the next update.
  LeaveFullScreenLocked();
  dirty_ = false;
  WriteAllTo(out_fd_, Cp437TextToUtf8(text));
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
    HandleResize();
  }
  SetWaiting(false);
}

void HostTerminal::HideCursor() {
  std::lock_guard lock(mutex_);
  cursor_hidden_ = true;
  WriteAllTo(out_fd_, caps_.hide_cursor);
}

void HostTerminal::RestoreCursor() {
  std::lock_guard lock(mutex_);
  cursor_hidden_ = false;
  WriteAllTo(out_fd_, caps_.show_cursor);
}

void HostTerminal::GuardBreakKeys() {
  termios modes = user_modes_;
  // No signals from Ctrl-C, Ctrl-\ or Ctrl-Z, no flow control, no echo, byte by byte.
  modes.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  modes.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(in_fd_, TCSANOW, &modes);
}

void HostTerminal::RestoreBreakKeys() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  dirty_ = false;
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

}  // namespace

std::unique_ptr<Terminal> MakeHostTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return std::make_unique<StreamTerminal>();
  }
  TerminalCaps caps = LoadTerminalCaps(STDOUT_FILENO);
  ColourMode mode = ColourModeFor(caps);
  return std::make_unique<HostTerminal>(STDIN_FILENO, STDOUT_FILENO, std::move(caps), mode);
}

}  // namespace korvaxi::platform
