// The user's own terminal.
#pragma once

#include <memory>

#include "platform/terminal/terminal.h"

namespace korvaxi::platform {

/// The user's terminal, or a terminal in memory without keys when standard input or output
/// is not a terminal.
std::unique_ptr<Terminal> MakeHostTerminal();

}  // namespace korvaxi::platform
