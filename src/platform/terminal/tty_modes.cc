/*
 * Switches one terminal between the modes read at construction and raw modes derived from them;
 * `raw_set_` decides whether `Suspend`, `Resume` and the destructor touch the terminal.
 */
#include "platform/terminal/tty_modes.h"

namespace korvaxi::platform {

TtyModes::TtyModes(int fd) : fd_(fd) { tcgetattr(fd_, &user_); }

TtyModes::~TtyModes() {
  if (raw_set_) tcsetattr(fd_, TCSANOW, &user_);
}

void TtyModes::SetRaw() {
  raw_ = user_;
  raw_.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  raw_.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &raw_);
  raw_set_ = true;
}

void TtyModes::SetUser() {
  // With the flag cleared, a later `Resume` leaves the user's modes in place.
  raw_set_ = false;
  tcsetattr(fd_, TCSANOW, &user_);
}

void TtyModes::Suspend() {
  if (raw_set_) tcsetattr(fd_, TCSADRAIN, &user_);
}

void TtyModes::Resume() {
  if (raw_set_) tcsetattr(fd_, TCSANOW, &raw_);
}

}  // namespace korvaxi::platform
