#include "text/line_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KORVAXI_WIDE_SCAN 1
#endif

namespace korvaxi {

namespace {

constexpr std::size_t kBlock = 64;
constexpr char kTextEnd = 0x1A;

std::size_t LastBit(std::uint64_t mask) { return 63 - std::countl_zero(mask); }

std::uint64_t ValidBits(std::size_t count) {
  return count == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

}  // namespace

namespace narrow {
namespace {

// Up to 64 bytes, compared 16 at a time (SSE2, which every x86-64 has), else one at a time.
class Block {
 public:
  Block(const char* bytes, std::size_t count) : valid_(ValidBits(count)) {
    if (count == kBlock) {
      data_ = bytes;
    } else {
      // The bytes past the end are zero; `Valid` leaves them out.
      std::memset(tail_, 0, kBlock);
      std::memcpy(tail_, bytes, count);
      data_ = tail_;
    }
  }
  /// A bit for each byte of the block.
  std::uint64_t Valid() const { return valid_; }
  /// A bit for each byte that is `byte`, past the end too.
  std::uint64_t Of(char byte) const {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    for (int part = 0; part < 4; ++part) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + 16 * part));
      auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
      mask |= static_cast<std::uint64_t>(bits) << (16 * part);
    }
#else
    for (std::size_t i = 0; i < kBlock; ++i)
      mask |= static_cast<std::uint64_t>(data_[i] == byte) << i;
#endif
    return mask;
  }

 private:
  std::uint64_t valid_;
  const char* data_;
  alignas(16) char tail_[kBlock];
};

}  // namespace

#include "text/line_scan_steps.inc"

}  // namespace narrow

#if KORVAXI_WIDE_SCAN
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
#endif
namespace wide {
namespace {

// 64 bytes compared at once (AVX-512 BW).
class Block {
 public:
  Block(const char* bytes, std::size_t count)
      : valid_(ValidBits(count)), bytes_(_mm512_maskz_loadu_epi8(valid_, bytes)) {}
  std::uint64_t Valid() const { return valid_; }
  std::uint64_t Of(char byte) const {
    return _mm512_cmpeq_epi8_mask(bytes_, _mm512_set1_epi8(byte));
  }

 private:
  std::uint64_t valid_;
  __m512i bytes_;
};

}  // namespace

#include "text/line_scan_steps.inc"

}  // namespace wide
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

bool WideScans() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

const bool kWide = WideScans();

}  // namespace
#endif

std::size_t PlainLinesLength(std::string_view text) {
#if KORVAXI_WIDE_SCAN
  if (kWide) return wide::PlainLinesLength(text);
#endif
  return narrow::PlainLinesLength(text);
}

void FindStretchStarts(std::string_view text, std::string_view wanted,
                       std::vector<std::size_t>& starts) {
#if KORVAXI_WIDE_SCAN
  if (kWide) return wide::FindStretchStarts(text, wanted, starts);
#endif
  narrow::FindStretchStarts(text, wanted, starts);
}

}  // namespace korvaxi
