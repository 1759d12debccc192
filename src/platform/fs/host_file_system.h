// The host's own file system under a drive map (the map and the options of a run are in
// drive_map.h).
#pragma once

#include <memory>

#include "platform/fs/drive_map.h"
#include "platform/fs/host.h"

namespace korvaxi::platform {

/// The file system of this machine under a drive map.
std::unique_ptr<Host> MakeHostFileSystem(HostFileSystemOptions options);

}  // namespace korvaxi::platform
