// The space of a removed file given back on a thread of its own. A file's pages return to the
// system when its last name is gone and its last descriptor closes, which for a large file on
// a file system in memory takes as long as writing a good part of it did; the run need not
// wait for that before its next step.
#pragma once

#include <atomic>
#include <thread>

namespace korvaxi::platform {

/// Closes descriptors of removed files on a thread, one file at a time.
class ReleaseAside {
 public:
  ReleaseAside() = default;
  ~ReleaseAside() { Wait(); }
  ReleaseAside(const ReleaseAside&) = delete;
  ReleaseAside& operator=(const ReleaseAside&) = delete;

  /// Takes `fd`, the last descriptor of a file whose last name is removed, and closes it on
  /// the thread: true. False while the thread still releases another file, or when no thread
  /// can be had; the caller then closes `fd` itself.
  bool Take(int fd);
  /// Returns once the file being released is freed, so that what follows finds its space.
  void Wait();

 private:
  std::thread worker_;
  std::atomic<bool> done_{true};
};

}  // namespace korvaxi::platform
