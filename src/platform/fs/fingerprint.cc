#include "platform/fs/fingerprint.h"

#include <xxhash.h>
#if defined(__x86_64__)
// The library's forms that pick the widest vectors the processor has (AVX2, AVX-512): the
// same values at twice the speed of its plain ones on large files.
#include <xxh_x86dispatch.h>
#endif

#include <new>

namespace korvaxi::platform {

void Fingerprint::Free::operator()(XXH3_state_s* state) const { XXH3_freeState(state); }

Fingerprint::Fingerprint() : state_(XXH3_createState()) {
  if (!state_) throw std::bad_alloc();
  Reset();
}

Fingerprint::~Fingerprint() = default;

void Fingerprint::Reset() {
  XXH3_64bits_reset(state_.get());
  size_ = 0;
}

void Fingerprint::Add(std::string_view bytes) {
  XXH3_64bits_update(state_.get(), bytes.data(), bytes.size());
  size_ += bytes.size();
}

std::uint64_t Fingerprint::Value() const { return XXH3_64bits_digest(state_.get()); }

std::uint64_t FingerprintOf(std::string_view bytes) {
  return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace korvaxi::platform
