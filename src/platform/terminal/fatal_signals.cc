/*
 * Blocks the fatal signals for the calling thread, then puts back the mask it found, so that
 * guards can be nested.
 */
#include "platform/terminal/fatal_signals.h"

#include <pthread.h>

namespace korvaxi::platform {

FatalSignalsHeld::FatalSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kFatalSignals) sigaddset(&held, signal_number);
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

FatalSignalsHeld::~FatalSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace korvaxi::platform
