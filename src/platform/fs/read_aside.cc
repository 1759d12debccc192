// A file read on a thread of its own, a few blocks ahead. The caller takes the blocks as they
// come, waiting in its `ReadWatch` (the keyboard) while none is there, and may leave the thread
// to a read that never ends.
#include "platform/fs/read_aside.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/fs/host_errors.h"

namespace korvaxi::platform {

namespace {

// Blocks read ahead of the caller at most; with the one being read and the one the caller
// takes from, the bytes held stay a few blocks.
constexpr std::size_t kBlocksAhead = 2;

struct Block {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t taken = 0;
  DosCode code = kOk;  ///< the failure after these bytes, if any
};

}  // namespace

// What the reading thread and its caller share; the thread keeps it alive after the caller
// has gone.
struct AsideReader::Shared {
  int fd = -1;  // the thread's own duplicate, closed by the thread
  std::mutex mutex;
  std::condition_variable wanted;  // the thread waits here for room or a first block size
  std::deque<Block> ready;         // read, not yet handed out
  std::vector<std::unique_ptr<char[]>> spare;
  std::size_t block_size = 0;  // set by the first read
  bool ended = false;          // the end of the file or a failure was read
  bool stopped = false;
  ReadWatch* watch = nullptr;  // the caller waiting for a block, if any

  void Run();
};

void AsideReader::Shared::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    wanted.wait(lock, [this] {
      return stopped || (block_size > 0 && !ended && ready.size() < kBlocksAhead);
    });
    if (stopped) break;
    Block block;
    if (spare.empty()) {
      block.bytes = std::make_unique_for_overwrite<char[]>(block_size);
    } else {
      block.bytes = std::move(spare.back());
      spare.pop_back();
    }
    std::size_t size = block_size;
    lock.unlock();
    block.code = ReadFully(fd, block.bytes.get(), size, block.size);
    lock.lock();
    ended = block.code != kOk || block.size < size;
    ready.push_back(std::move(block));
    if (watch != nullptr) watch->Wake();
  }
  lock.unlock();
  ::close(fd);
}

bool PatientWatch::Wait() {
  std::unique_lock lock(mutex_);
  woken_.wait(lock, [this] { return wake_; });
  wake_ = false;
  return true;
}

void PatientWatch::Wake() {
  {
    std::lock_guard lock(mutex_);
    wake_ = true;
  }
  woken_.notify_one();
}

DosCode ReadFully(int fd, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t got = ::read(fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return DosCodeFromErrno(errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return kOk;
}

std::shared_ptr<AsideReader> AsideReader::Start(int fd) {
  auto shared = std::make_shared<Shared>();
  shared->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (shared->fd < 0) return nullptr;
  // The thread takes no signals: their handlers run on the program's thread.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  bool started = true;
  try {
    std::thread([shared] { shared->Run(); }).detach();
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!started) {
    ::close(shared->fd);
    return nullptr;
  }
  return std::shared_ptr<AsideReader>(new AsideReader(std::move(shared)));
}

AsideReader::~AsideReader() { Stop(); }

void AsideReader::Stop() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
    shared_->ready.clear();
    shared_->watch = nullptr;
  }
  shared_->wanted.notify_one();
}

DosCode AsideReader::Read(void* buffer, std::size_t count, std::size_t& done, ReadWatch& watch) {
  done = 0;
  Shared& shared = *shared_;
  auto* out = static_cast<char*>(buffer);
  std::unique_lock lock(shared.mutex);
  if (shared.stopped) return kReadGivenUp;
  if (shared.block_size == 0) {
    shared.block_size = std::max<std::size_t>(count, 1);
    shared.wanted.notify_one();
  }
  while (done < count) {
    if (shared.ready.empty()) {
      if (shared.ended) return kOk;
      shared.watch = &watch;
      lock.unlock();
      bool kept = watch.Wait();
      lock.lock();
      shared.watch = nullptr;
      if (!kept) {
        lock.unlock();
        Stop();
        return kReadGivenUp;
      }
      continue;
    }
    Block& block = shared.ready.front();
    std::size_t take = std::min(count - done, block.size - block.taken);
    std::memcpy(out + done, block.bytes.get() + block.taken, take);
    block.taken += take;
    done += take;
    if (block.taken < block.size) break;
    DosCode code = block.code;
    shared.spare.push_back(std::move(block.bytes));
    shared.ready.pop_front();
    shared.wanted.notify_one();
    if (code != kOk) return code;
  }
  return kOk;
}

}  // namespace korvaxi::platform
