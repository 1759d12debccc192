#include "platform/terminal/id_source.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace korvaxi::platform {

IdSource CurrentIdSource() {
  IdSource source;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  source.time_ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  source.process = static_cast<std::uint32_t>(::getpid());
  // Without random bytes (a kernel without getrandom) time and process still tell runs apart.
  char* bytes = reinterpret_cast<char*>(source.random);
  std::size_t got = 0;
  while (got < sizeof source.random) {
    ssize_t n = ::getrandom(bytes + got, sizeof source.random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return source;
}

}  // namespace korvaxi::platform
