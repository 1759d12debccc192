// For the end-to-end tests: a read that never returns, as on a stalled network file system.
// Preloaded into the program (LD_PRELOAD), it holds every read of a file whose path ends in
// KORVAXI_STALL_NAME for good (the thread waits with every signal blocked, as in the kernel);
// every other read goes on to the C library.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

bool Stalls(int fd) {
  const char* name = getenv("KORVAXI_STALL_NAME");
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
  if (Stalls(fd)) {
    for (;;) pause();
  }
  return next(fd, buffer, count);
}
