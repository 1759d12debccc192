#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/write_all.h"

namespace korvaxi::platform {
namespace {

constexpr std::size_t kMaxBytes = 512;

// Fixed-size copies, so that a signal handler reads them without allocating.
struct RestoreState {
  int in_fd = -1, out_fd = -1;
  termios modes{};
  char leave[kMaxBytes]{};
  std::size_t leave_length = 0;
  char normal[kMaxBytes]{};
  std::size_t normal_length = 0;
  struct sigaction previous[4]{};
};

RestoreState g_state;
// Lock-free atomics: shared between the signal handlers, the program's thread and the
// terminal's helper thread, which draws (and so enters and leaves the full-screen view).
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_armed{0};
std::atomic<int> g_full_screen{0};
std::atomic<int> g_resized{0};
std::atomic<int> g_stop_requested{0};
std::atomic<int> g_continued{0};
std::atomic<int> g_installed{0};
std::atomic<void (*)()> g_cleanup{nullptr};
int g_wake[2] = {-1, -1};

// Gives `signal_number` the handler `handler` (SIG_DFL: its default handling); interrupted
// calls go on after a handler of ours.
void SetHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

void CopyBytes(const std::string& from, char* to, std::size_t& length) {
  length = std::min(from.size(), kMaxBytes);
  std::memcpy(to, from.data(), length);
}

void RestoreNow() {
  if (g_armed.exchange(0) == 0) return;
  int saved_errno = errno;
  // CAN ends an escape sequence that a draw may have left half written.
  WriteAll(g_state.out_fd, std::string_view("\x18", 1));
  if (g_full_screen) WriteAll(g_state.out_fd, {g_state.leave, g_state.leave_length});
  g_full_screen = 0;
  WriteAll(g_state.out_fd, {g_state.normal, g_state.normal_length});
  tcsetattr(g_state.in_fd, TCSAFLUSH, &g_state.modes);
  errno = saved_errno;
}

// The terminal is put back, then the signal ends the process as it would have without us,
// so that whoever started the program sees how it ended.
void OnFatalSignal(int signal_number) {
  RestoreNow();
  if (void (*cleanup)() = g_cleanup.load()) cleanup();
  SetHandler(signal_number, SIG_DFL);
  raise(signal_number);
}

void WakeUp() {
  int saved_errno = errno;
  if (g_wake[1] >= 0) {
    ssize_t ignored = write(g_wake[1], "w", 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void OnStopRequest(int) {
  g_stop_requested = 1;
  WakeUp();
}

void OnContinue(int) {
  g_continued = 1;
  WakeUp();
}

void OnResize(int) {
  g_resized = 1;
  WakeUp();
}

// Empties the wake-up pipe; the flags say what came, so a wake-up is never lost.
void DrainWake() {
  char drain[64];
  while (g_wake[0] >= 0 && read(g_wake[0], drain, sizeof drain) > 0) {
  }
}

void InstallFatalHandlers() {
  if (g_installed.exchange(1) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigfillset(&action.sa_mask);
  for (int i = 0; i < 4; ++i) sigaction(kFatalSignals[i], &action, &g_state.previous[i]);
}

void UninstallFatalHandlers() {
  if (g_installed.exchange(0) == 0) return;
  for (int i = 0; i < 4; ++i) sigaction(kFatalSignals[i], &g_state.previous[i], nullptr);
}

}  // namespace

void ArmTerminalRestore(int in_fd, int out_fd, const TerminalRestoreBytes& bytes) {
  g_state.in_fd = in_fd;
  g_state.out_fd = out_fd;
  if (tcgetattr(in_fd, &g_state.modes) != 0) return;
  CopyBytes(bytes.leave_full_screen, g_state.leave, g_state.leave_length);
  CopyBytes(bytes.normal, g_state.normal, g_state.normal_length);
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(RestoreNow);
    exit_hook = true;
  }
  InstallFatalHandlers();
  g_armed = 1;
}

void SetFullScreenShown(bool shown) { g_full_screen = shown ? 1 : 0; }

void DisarmTerminalRestore() {
  if (!g_armed) return;
  tcsetattr(g_state.in_fd, TCSAFLUSH, &g_state.modes);
  g_armed = 0;
  if (g_cleanup.load() == nullptr) UninstallFatalHandlers();
}

void SetFatalSignalCleanup(void (*cleanup)()) {
  g_cleanup = cleanup;
  if (cleanup != nullptr) {
    InstallFatalHandlers();
  } else if (g_armed == 0) {
    UninstallFatalHandlers();
  }
}

void RestoreTerminalNow() { RestoreNow(); }

bool TakeResize() {
  DrainWake();
  return g_resized.exchange(0) != 0;
}

int ResizeWakeFd() { return g_wake[0]; }

void WatchStops() {
  SetHandler(SIGTSTP, OnStopRequest);
  SetHandler(SIGCONT, OnContinue);
}

void UnwatchStops() {
  SetHandler(SIGTSTP, SIG_DFL);
  SetHandler(SIGCONT, SIG_DFL);
}

bool TakeStopRequest() {
  DrainWake();
  return g_stop_requested.exchange(0) != 0;
}

bool TakeContinued() {
  DrainWake();
  return g_continued.exchange(0) != 0;
}

void StopNow() {
  SetHandler(SIGTSTP, SIG_DFL);
  // Sent to this thread alone, with the signal let through here, so that the process
  // stops before this call returns.
  sigset_t stop, previous;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, &previous);
  raise(SIGTSTP);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  SetHandler(SIGTSTP, OnStopRequest);
}

void WatchResize() {
  if (g_wake[0] < 0 && pipe(g_wake) == 0) {
    for (int fd : g_wake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : g_wake) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  SetHandler(SIGWINCH, OnResize);
}

}  // namespace korvaxi::platform
