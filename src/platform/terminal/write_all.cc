/*
 * Repeats write until every byte is taken or the descriptor fails.
 */
#include "platform/terminal/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace korvaxi::platform {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    // After a short write, the next turn starts at the first byte not taken.
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

}  // namespace korvaxi::platform
