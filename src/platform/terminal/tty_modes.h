// The line modes of the user's terminal: the user's own, kept when the program starts, and
// the program's raw ones while it runs.
#pragma once

#include <termios.h>

namespace korvaxi::platform {

class TtyModes {
 public:
  /// Keeps the modes the terminal on `fd` has now.
  explicit TtyModes(int fd);
  /// The user's modes back where the program's were set.
  ~TtyModes();
  TtyModes(const TtyModes&) = delete;
  TtyModes& operator=(const TtyModes&) = delete;

  /// Keys byte by byte without echo; Ctrl-C, Ctrl-\ and Ctrl-Z without effect, no flow
  /// control.
  void SetRaw();
  /// The user's modes again, for good.
  void SetUser();
  /// For a stop: the user's modes while the program is stopped, once what was written has
  /// reached the terminal; `Resume` sets the program's again.
  void Suspend();
  void Resume();

 private:
  const int fd_;
  termios user_{};
  termios raw_{};
  bool raw_set_ = false;
};

}  // namespace korvaxi::platform
