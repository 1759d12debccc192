/*
 * A flag under a mutex holds a wake-up until one Wait consumes it.
 */
#include "platform/terminal/wake_flag.h"

namespace korvaxi::platform {

void WakeFlag::Wait() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return set_; });
  // Several Sets before this point count as one.
  set_ = false;
}

void WakeFlag::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  cv_.notify_one();
}

}  // namespace korvaxi::platform
