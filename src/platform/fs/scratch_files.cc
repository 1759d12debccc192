#include "platform/fs/scratch_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace korvaxi::platform {
namespace {

// A list that only grows while the program runs, so that a signal handler can walk it
// without a lock: a node is complete before it is linked in.
struct ScratchNode {
  ScratchNode* next;
  char path[1];
};

std::atomic<ScratchNode*> g_head{nullptr};

bool Listed(std::string_view host_path) {
  for (ScratchNode* node = g_head.load(); node != nullptr; node = node->next) {
    if (host_path == node->path) return true;
  }
  return false;
}

}  // namespace

void AddScratchFile(std::string_view host_path) {
  if (host_path.empty() || Listed(host_path)) return;
  auto* node = static_cast<ScratchNode*>(std::malloc(sizeof(ScratchNode) + host_path.size()));
  if (node == nullptr) return;
  std::memcpy(node->path, host_path.data(), host_path.size());
  node->path[host_path.size()] = '\0';
  node->next = g_head.load();
  while (!g_head.compare_exchange_weak(node->next, node)) {
  }
}

void RemoveScratchFilesNow() {
  int saved_errno = errno;
  for (ScratchNode* node = g_head.load(); node != nullptr; node = node->next) {
    ::unlink(node->path);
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
    std::free(node);
    node = next;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace korvaxi::platform
