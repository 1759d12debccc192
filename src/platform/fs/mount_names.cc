/*
 * Finds the file system type behind a host directory by comparing path text with the mount table.
 * HasOnlyShortNames resolves the directory, reads the whole table and hands both to MountTypeOf,
 * which keeps the type of the longest mount point holding it. A directory that cannot be resolved,
 * or a table that cannot be read, gives false.
 */
#include "platform/fs/mount_names.h"

#include <limits.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace korvaxi::platform {
namespace {

// A mount table field with its octal escapes (\040 for a blank) undone.
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7') {
      // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The prefix must end at a component boundary: /mnt/a holds /mnt/a/b but not /mnt/ab. The root,
// whose prefix already ends in the slash, needs its own case.
bool UnderMount(std::string_view mount_point, std::string_view dir) {
  if (mount_point == "/") return true;
  return dir.starts_with(mount_point) &&
         (dir.size() == mount_point.size() || dir[mount_point.size()] == '/');
}

}  // namespace

std::string MountTypeOf(std::string_view mount_table, std::string_view dir) {
  std::string type;
  std::size_t best = 0;
  bool found = false;
  while (!mount_table.empty()) {
    std::size_t end = mount_table.find('\n');
    std::string_view line = mount_table.substr(0, end);
    mount_table = end == std::string_view::npos ? std::string_view() : mount_table.substr(end + 1);
    std::size_t first = line.find(' ');
    std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    std::size_t third = second == std::string_view::npos ? second : line.find(' ', second + 1);
    if (third == std::string_view::npos) continue;
    // Unescaped only after the split, as a bare blank in the path would end the field early.
    std::string point = Unescape(line.substr(first + 1, second - first - 1));
    // The last mount over the same point wins, as it hides the earlier ones.
    if (UnderMount(point, dir) && (!found || point.size() >= best)) {
      best = point.size();
      found = true;
      type = line.substr(second + 1, third - second - 1);
    }
  }
  return type;
}

bool HasOnlyShortNames(const std::string& dir) {
  char resolved[PATH_MAX];
  // The comparison is textual, so links and dot components must be gone first.
  if (::realpath(dir.c_str(), resolved) == nullptr) return false;
  std::ifstream mounts("/proc/self/mounts");
  std::string table((std::istreambuf_iterator<char>(mounts)), std::istreambuf_iterator<char>());
  return MountTypeOf(table, resolved) == "msdos";
}

}  // namespace korvaxi::platform
