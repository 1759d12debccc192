#include "platform/fs/lock_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace korvaxi::platform {
namespace {

// Whether two paths lead to one file.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The process that holds a whole-file lock on the file with `st`'s device and inode; 0 when
// the list shows none. A line is "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; lines of
// processes waiting for a lock hold "->" after the number.
int HolderPid(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    int pid = 0;
    if (!(fields >> number >> kind >> mode >> access >> pid >> file)) continue;
    if (kind == "FLOCK" && file == wanted && pid > 0) return pid;
  }
  return 0;
}

}  // namespace

LockHolder FindLockHolder(const std::string& host_dir) {
  LockHolder holder;
  struct stat st;
  if (::stat(host_dir.c_str(), &st) != 0) return holder;
  holder.pid = HolderPid(st);
  if (holder.pid == 0) return holder;
  std::string process = "/proc/" + std::to_string(holder.pid);
  std::ifstream(process + "/comm") >> holder.program;
  holder.same_program = SameFile(process + "/exe", "/proc/self/exe");
  return holder;
}

}  // namespace korvaxi::platform
