// Steps that run once when the program ends, however it ends, the last registered first.
#pragma once

#include <functional>
#include <vector>

namespace korvaxi::platform {

class ExitChain {
 public:
  /// Adds a step; it runs before every step registered earlier.
  void Register(std::function<void()> step);
  /// Runs the steps still registered, last first; each runs once.
  void Run();
  ~ExitChain() { Run(); }

 private:
  std::vector<std::function<void()>> steps_;
};

}  // namespace korvaxi::platform
