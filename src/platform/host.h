// The host's own file system and terminal.
#pragma once

#include <memory>

#include "platform/file_system.h"
#include "platform/terminal.h"

namespace korvaxi::platform {

/// The file system of this machine under the drive map (KORVAXI_DRIVES or C: = /);
/// `argv0` is the path by which the program was started.
std::unique_ptr<FileSystem> MakeHostFileSystem(const char* argv0);

/// The user's terminal, or a terminal in memory without keys when standard input or output
/// is not a terminal.
std::unique_ptr<Terminal> MakeHostTerminal();

}  // namespace korvaxi::platform
