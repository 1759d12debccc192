// Who holds the lock on a directory, as far as the host can tell, so that the words to the
// user do not claim to know more than that.
#pragma once

#include <string>

#include "platform/fs/process_duties.h"

namespace korvaxi::platform {

/// The holder of the `flock` on the directory `host_dir`, from the kernel's list of locks
/// (/proc/locks); none known when the list does not show it (another pid namespace, a
/// network file system, no /proc).
LockHolder FindLockHolder(const std::string& host_dir);

}  // namespace korvaxi::platform
