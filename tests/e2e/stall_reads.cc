// For the end-to-end tests: reads that never return and writes that take long, as on a
// stalled network file system or a slow disk. Preloaded into the program (LD_PRELOAD), it
// holds every read of a file whose path ends in KORVAXI_STALL_NAME for good (the thread waits
// with every signal blocked, as in the kernel), and lets every write to a file whose path ends
// in KORVAXI_SLOW_WRITE_NAME wait half a second first; all other calls go on to the C library.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

// Whether the file open at `fd` has a path that ends in the value of `variable`.
bool Names(int fd, const char* variable) {
  const char* name = getenv(variable);
  if (name == nullptr || *name == '\0') return false;
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t size = readlink(link, target, sizeof target - 1);
  if (size <= 0) return false;
  target[size] = '\0';
  size_t length = strlen(name);
  return static_cast<size_t>(size) >= length && strcmp(target + size - length, name) == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using ReadFunction = ssize_t (*)(int, void*, size_t);
  static ReadFunction next = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  if (Names(fd, "KORVAXI_STALL_NAME")) {
    for (;;) pause();
  }
  return next(fd, buffer, count);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  using WriteFunction = ssize_t (*)(int, const void*, size_t);
  static WriteFunction next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  if (Names(fd, "KORVAXI_SLOW_WRITE_NAME")) {
    const timespec half_second{0, 500'000'000};
    nanosleep(&half_second, nullptr);
  }
  return next(fd, buffer, count);
}
