// A fast fingerprint of a stream of bytes (64-bit XXH3), fed piece by piece as the bytes
// pass, so that what is read or written once is fingerprinted in the same pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

struct XXH3_state_s;

namespace korvaxi::platform {

class Fingerprint {
 public:
  Fingerprint();
  ~Fingerprint();
  Fingerprint(const Fingerprint&) = delete;
  Fingerprint& operator=(const Fingerprint&) = delete;

  /// Starts afresh, as for no bytes at all.
  void Reset();
  /// Continues over `bytes`.
  void Add(std::string_view bytes);
  /// The fingerprint of every byte added since the start.
  std::uint64_t Value() const;
  /// How many bytes were added since the start.
  std::uint64_t Size() const { return size_; }

 private:
  struct Free {
    void operator()(XXH3_state_s* state) const;
  };
  std::unique_ptr<XXH3_state_s, Free> state_;
  std::uint64_t size_ = 0;
};

/// The fingerprint of `bytes` alone.
std::uint64_t FingerprintOf(std::string_view bytes);

}  // namespace korvaxi::platform
