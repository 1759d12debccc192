// Which host directories lie on a file system that keeps only 8.3 names.
#pragma once

#include <string>
#include <string_view>

namespace korvaxi::platform {

/// The file system type of the mount holding `dir`, read from a mount table in the form of
/// /proc/self/mounts; empty when no entry holds it.
std::string MountTypeOf(std::string_view mount_table, std::string_view dir);

/// Whether the host directory `dir` lies on a FAT file system without long names.
bool HasOnlyShortNames(const std::string& dir);

}  // namespace korvaxi::platform
