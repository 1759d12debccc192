// The host's side of names: host directories listed and joined, DOS attributes of host
// entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvaxi::platform {

/// The entry names of a host directory, without . and .., in byte order; false when it
/// cannot be read (`error` is then the errno value). With `dir_fd`, the directory stays
/// open there for the caller to close.
bool ListHostDirectory(const std::string& dir, std::vector<std::string>& names, int& error,
                       int* dir_fd = nullptr);
/// The same of `dir` as found from the open directory `at` (`AT_FDCWD`: from the current one).
bool ListHostDirectoryAt(int at, const std::string& dir, std::vector<std::string>& names,
                         int& error, int* dir_fd = nullptr);
/// Whether `host_name` is one entry's name of `host_dir` as a search reports them: not
/// empty, ".", ".." or anything that leads out of the directory.
bool IsListedName(std::string_view host_dir, std::string_view host_name);
/// `dir` and `name` joined by one slash.
std::string JoinHost(const std::string& dir, std::string_view name);
/// The DOS attribute byte of a host entry named `name` whose status is in `st`-like form.
std::uint8_t AttributesOf(std::string_view name, bool is_dir, bool is_regular, bool writable);

}  // namespace korvaxi::platform
