/*
 * Runs at most one closing thread at a time: `done_` says whether its close has finished, and
 * `Take` joins that thread before it starts another.
 */
#include "platform/fs/release_aside.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>

namespace korvaxi::platform {

bool ReleaseAside::Take(int fd) {
  if (!done_.load(std::memory_order_acquire)) return false;
  // The close is over, so this join is short; assigning to a `std::thread` that is still joinable
  // would end the program.
  Wait();
  done_.store(false, std::memory_order_relaxed);
  // The thread takes no signals: their handlers run on the program's thread.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  bool started = true;
  try {
    worker_ = std::thread([this, fd] {
      ::close(fd);
      done_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    started = false;
    done_.store(true, std::memory_order_relaxed);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

void ReleaseAside::Wait() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace korvaxi::platform
