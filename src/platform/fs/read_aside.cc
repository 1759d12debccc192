// A read handed to a thread of its own. The caller waits in its `ReadWatch` (the keyboard) and
// either takes the bytes once the thread wakes it, or leaves the thread to its read.
#include "platform/fs/read_aside.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/fs/host_errors.h"

namespace korvaxi::platform {
namespace {

// What the reading thread and its caller share; the thread keeps it alive after a caller that
// gave the read up has gone.
struct AsideRead {
  std::mutex mutex;
  ReadWatch* watch = nullptr;  // null once the caller gave the read up
  bool finished = false;
  int fd = -1;  // the thread's own duplicate, closed by the thread
  std::unique_ptr<char[]> bytes;
  std::size_t count = 0;
  std::size_t done = 0;
  DosCode code = kOk;
};

void ReadOnItsOwn(const std::shared_ptr<AsideRead>& read) {
  std::size_t done = 0;
  DosCode code = ReadFully(read->fd, read->bytes.get(), read->count, done);
  ::close(read->fd);
  std::lock_guard lock(read->mutex);
  read->done = done;
  read->code = code;
  read->finished = true;
  if (read->watch != nullptr) read->watch->Wake();
}

// The buffer of the last read that ended, kept for the next: a fresh one for every block
// would have the kernel hand out and clear new pages each time.
std::mutex spare_mutex;
std::unique_ptr<char[]> spare;
std::size_t spare_size = 0;

void TakeBuffer(AsideRead& read, std::size_t count) {
  std::lock_guard lock(spare_mutex);
  if (spare && spare_size >= count) {
    read.bytes = std::move(spare);
    spare_size = 0;
  } else {
    read.bytes = std::make_unique_for_overwrite<char[]>(count);
  }
}

void KeepBuffer(AsideRead& read) {
  std::lock_guard lock(spare_mutex);
  if (!spare || spare_size < read.count) {
    spare = std::move(read.bytes);
    spare_size = read.count;
  }
}

// The thread takes no signals: their handlers run on the program's thread.
bool StartReader(std::thread& thread, const std::shared_ptr<AsideRead>& read) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  bool started = true;
  try {
    thread = std::thread(ReadOnItsOwn, read);
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

}  // namespace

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

DosCode ReadAside(int fd, void* buffer, std::size_t count, std::size_t& done, ReadWatch& watch) {
  done = 0;
  auto read = std::make_shared<AsideRead>();
  read->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (read->fd < 0) return DosCodeFromErrno(errno);
  TakeBuffer(*read, count);
  read->count = count;
  read->watch = &watch;
  std::thread reader;
  if (!StartReader(reader, read)) {
    // Without a thread to be had the read runs here, as any other read does.
    ::close(read->fd);
    return ReadFully(fd, buffer, count, done);
  }
  std::unique_lock lock(read->mutex);
  bool given_up = false;
  while (!read->finished && !given_up) {
    lock.unlock();
    given_up = !watch.Wait();
    lock.lock();
  }
  read->watch = nullptr;
  bool finished = read->finished;
  lock.unlock();
  if (!finished) {
    reader.detach();  // left to its read; its bytes go nowhere
    return kReadGivenUp;
  }
  reader.join();
  DosCode code = given_up ? kReadGivenUp : read->code;
  if (!given_up) {
    std::memcpy(buffer, read->bytes.get(), read->done);
    done = read->done;
  }
  KeepBuffer(*read);
  return code;
}

}  // namespace korvaxi::platform
