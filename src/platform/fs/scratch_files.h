// Work files that must not outlive a program ended by a signal. The list is filled while
// the program runs and read by the signal handler, which only unlinks.
#pragma once

#include <string_view>

namespace korvaxi::platform {

/// Adds the host file `host_path` to the files removed by `RemoveScratchFilesNow`.
void AddScratchFile(std::string_view host_path);
/// Removes every listed file that is there; safe to call from a signal handler.
void RemoveScratchFilesNow();
/// Empties the list (the files stay).
void ClearScratchFiles();

}  // namespace korvaxi::platform
