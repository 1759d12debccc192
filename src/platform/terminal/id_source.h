// What makes a new message-ID unlike every other one: the time in nanoseconds, the process
// and bytes from the host's random source, taken once per run.
#pragma once

#include <cstdint>

namespace korvaxi::platform {

struct IdSource {
  std::int64_t time_ns = 0;      ///< the clock, nanoseconds since the epoch
  std::uint32_t process = 0;     ///< the process id
  std::uint64_t random[2] = {};  ///< from getrandom; zero where the host gave none
  std::uint32_t taken = 0;       ///< IDs made from it so far, so that no two are alike

  bool operator==(const IdSource&) const = default;
};

/// The source for this run, read from the host now.
IdSource CurrentIdSource();

}  // namespace korvaxi::platform
