#include "platform/fs/scratch_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace korvaxi::platform {
namespace {

// A list that only grows while the program runs, so that a signal handler can walk it
// without a lock: a node is complete before it is linked in.
// A node is never taken out; one whose directory was given back is only passed over.
constexpr int kForgotten = -1;

struct ScratchNode {
  ScratchNode* next;
  std::atomic<int> dir_fd;  ///< where `path` is found: AT_FDCWD, an open directory, kForgotten
  char path[1];
};

std::atomic<ScratchNode*> g_head{nullptr};

bool Listed(int dir_fd, std::string_view path) {
  for (ScratchNode* node = g_head.load(); node != nullptr; node = node->next) {
    if (node->dir_fd.load() == dir_fd && path == node->path) return true;
  }
  return false;
}

}  // namespace

void AddScratchFile(std::string_view host_path) { AddScratchFileAt(AT_FDCWD, host_path); }

void AddScratchFileAt(int dir_fd, std::string_view name) {
  if (name.empty() || dir_fd == kForgotten || Listed(dir_fd, name)) return;
  void* memory = std::malloc(sizeof(ScratchNode) + name.size());
  if (memory == nullptr) return;
  auto* node = new (memory) ScratchNode{nullptr, {dir_fd}, {}};
  std::memcpy(node->path, name.data(), name.size());
  node->path[name.size()] = '\0';
  node->next = g_head.load();
  while (!g_head.compare_exchange_weak(node->next, node)) {
  }
}

void ForgetScratchFilesIn(int dir_fd) {
  for (ScratchNode* node = g_head.load(); node != nullptr; node = node->next) {
    int expected = dir_fd;
    node->dir_fd.compare_exchange_strong(expected, kForgotten);
  }
}

void RemoveScratchFilesNow() {
  int saved_errno = errno;
  for (ScratchNode* node = g_head.load(); node != nullptr; node = node->next) {
    int dir_fd = node->dir_fd.load();
    if (dir_fd != kForgotten) ::unlinkat(dir_fd, node->path, 0);
  }
  errno = saved_errno;
}

void ClearScratchFiles() {
  // No handler may walk the nodes while they are freed.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  ScratchNode* node = g_head.exchange(nullptr);
  while (node != nullptr) {
    ScratchNode* next = node->next;
    node->~ScratchNode();
    std::free(node);
    node = next;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace korvaxi::platform
