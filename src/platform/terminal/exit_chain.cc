/*
 * Runs the registered steps from the back, each taken off before its call, so a nested run cannot
 * repeat it.
 */
#include "platform/terminal/exit_chain.h"

namespace korvaxi::platform {

void ExitChain::Register(std::function<void()> step) { steps_.push_back(std::move(step)); }

void ExitChain::Run() {
  while (!steps_.empty()) {
    auto step = std::move(steps_.back());
    steps_.pop_back();
    step();
  }
}

}  // namespace korvaxi::platform
