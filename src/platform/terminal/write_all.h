// Writing bytes to a file descriptor in full.
#pragma once

#include <string_view>

namespace korvaxi::platform {

/// Writes all of `bytes` to `fd`, again after an interrupted write; stops when the
/// descriptor takes nothing more (a terminal hung up). Safe in a signal handler.
void WriteAll(int fd, std::string_view bytes);

}  // namespace korvaxi::platform
