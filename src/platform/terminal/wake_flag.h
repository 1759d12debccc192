// A wake-up that one thread waits for and any other thread gives.
#pragma once

#include <condition_variable>
#include <mutex>

namespace korvaxi::platform {

// Not a std::binary_semaphore: a second Set before the Wait would release it past its
// maximum, which the standard leaves undefined, and Set may come from any thread, so no
// check before the release can rule that out.
class WakeFlag {
 public:
  /// Waits until `Set` is called; a call since the last wait counts.
  void Wait();
  /// Ends the current or the next `Wait`; safe to call from any thread.
  void Set();

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

}  // namespace korvaxi::platform
