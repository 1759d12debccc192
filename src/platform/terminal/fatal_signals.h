// The signals that end the program, and holding them back for steps that must not be parted.
#pragma once

#include <signal.h>

namespace korvaxi::platform {

/// The signals that end the program unless it ends by itself first.
inline constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

/// Holds SIGTERM, SIGHUP, SIGINT and SIGQUIT back while it lives, for steps that must not be
/// parted; one that came meanwhile takes effect when it goes.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld();
  ~FatalSignalsHeld();
  FatalSignalsHeld(const FatalSignalsHeld&) = delete;
  FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;

 private:
  sigset_t previous_;  ///< the signal mask before
};

}  // namespace korvaxi::platform
