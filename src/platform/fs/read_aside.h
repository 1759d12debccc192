// Reads that run on a thread of their own, so that the program's thread can watch the keyboard
// while the host takes long, and can leave a read that never ends.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "platform/fs/file_system.h"

namespace korvaxi::platform {

/// Reads from `fd` until `count` bytes or the end of the file arrived; `done` is what
/// arrived. The DOS code of a failure, else kOk.
DosCode ReadFully(int fd, void* buffer, std::size_t count, std::size_t& done);

/// A watch for reads that nobody gives up: it waits as long as the read takes.
class PatientWatch final : public ReadWatch {
 public:
  bool Wait() override;
  void Wake() override;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
};

/// One open file read on a thread of its own, a few blocks ahead of the caller, so that reading
/// and the caller's work overlap and the caller can give up a read that never ends. The thread
/// reads a duplicate of the file's descriptor into buffers of its own: once the caller has
/// stopped it, it ends after its current read, whenever that ends, and touches nothing of the
/// caller's.
class AsideReader {
 public:
  /// A reader of `fd` (its position on); null when no thread can be had.
  static std::shared_ptr<AsideReader> Start(int fd);
  ~AsideReader();

  /// The next `count` bytes, fewer only at the end of the file or before a failure, while
  /// `watch` waits for them; kReadGivenUp (and the reader stopped) when the user gave up.
  DosCode Read(void* buffer, std::size_t count, std::size_t& done, ReadWatch& watch);
  /// Ends the reading; what is read ahead is dropped.
  void Stop();

  struct Shared;

 private:
  explicit AsideReader(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<Shared> shared_;
};

}  // namespace korvaxi::platform
