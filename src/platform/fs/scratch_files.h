// Work files that must not outlive a program ended by a signal. The list is filled while
// the program runs and read by the signal handler, which only unlinks.
#pragma once

#include <string_view>

namespace korvaxi::platform {

/// Adds the host file `host_path` to the files removed by `RemoveScratchFilesNow`.
void AddScratchFile(std::string_view host_path);
/// Adds the entry `name` of the open directory `dir_fd` the same way, removed from that very
/// directory, whatever its path leads to by then.
void AddScratchFileAt(int dir_fd, std::string_view name);
/// Passes over the entries added in `dir_fd` from now on, before that descriptor is closed.
void ForgetScratchFilesIn(int dir_fd);
/// Removes every listed file that is there; safe to call from a signal handler.
void RemoveScratchFilesNow();
/// Empties the list (the files stay).
void ClearScratchFiles();

}  // namespace korvaxi::platform
