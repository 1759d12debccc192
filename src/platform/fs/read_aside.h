// Reads that run on a thread of their own, so that the program's thread can watch the keyboard
// while the host takes long, and can leave a read that never ends.
#pragma once

#include <cstddef>

#include "platform/fs/file_system.h"

namespace korvaxi::platform {

/// Reads from `fd` until `count` bytes or the end of the file arrived; `done` is what
/// arrived. The DOS code of a failure, else kOk.
DosCode ReadFully(int fd, void* buffer, std::size_t count, std::size_t& done);

/// `ReadFully` on a thread of its own while `watch` waits; kReadGivenUp when the user gave the
/// read up before it ended. The thread reads a duplicate of `fd` into a buffer of its own, so
/// that a read given up may end whenever it ends and touches nothing of the caller's.
DosCode ReadAside(int fd, void* buffer, std::size_t count, std::size_t& done, ReadWatch& watch);

}  // namespace korvaxi::platform
