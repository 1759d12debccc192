#include "text/line_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvaxi {

namespace {

constexpr std::size_t kBlock = 64;
constexpr char kTextEnd = 0x1A;

// One block of up to 64 bytes, a bit for each byte (bit i for byte i) that is the byte asked.
class Block {
 public:
  Block(const char* bytes, std::size_t count)
      : valid_(count == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1) {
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
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + 16 * part));
      auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
      mask |= static_cast<std::uint64_t>(bits) << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
      mask |= static_cast<std::uint64_t>(data_[i] == byte) << i;
    return mask;
#endif
  }

 private:
  std::uint64_t valid_;
  const char* data_;
  alignas(16) char tail_[kBlock];
};

std::size_t LastBit(std::uint64_t mask) { return 63 - std::countl_zero(mask); }

}  // namespace

std::size_t PlainLinesLength(std::string_view text) {
  std::size_t taken = 0;
  for (std::size_t at = 0; at < text.size(); at += kBlock) {
    const std::size_t count = std::min(kBlock, text.size() - at);
    Block block(text.data() + at, count);
    const std::uint64_t cr = block.Of('\r');
    std::uint64_t lf_after = block.Of('\n') >> 1;
    if (count == kBlock && at + kBlock < text.size() && text[at + kBlock] == '\n')
      lf_after |= std::uint64_t{1} << 63;
    // A CR without an LF right after it (also the last byte's) and a 1Ah end the lines.
    const std::uint64_t stop = (cr & ~lf_after) | block.Of(kTextEnd);
    const std::uint64_t ends = stop == 0 ? cr : cr & ((stop & -stop) - 1);
    if (ends != 0) taken = at + LastBit(ends) + 2;
    if (stop != 0) break;
  }
  return taken;
}

void FindStretchStarts(std::string_view text, std::string_view wanted,
                       std::vector<std::size_t>& starts) {
  starts.clear();
  bool after_lf = true;  // the text's first byte begins a stretch
  for (std::size_t at = 0; at < text.size(); at += kBlock) {
    const std::size_t count = std::min(kBlock, text.size() - at);
    Block block(text.data() + at, count);
    std::uint64_t hits = 0;
    for (char byte : wanted) hits |= block.Of(byte);
    const std::uint64_t lf = block.Of('\n');
    hits &= ((lf << 1) | static_cast<std::uint64_t>(after_lf)) & block.Valid();
    after_lf = (lf >> 63) != 0;
    for (; hits != 0; hits &= hits - 1)
      starts.push_back(at + static_cast<std::size_t>(std::countr_zero(hits)));
  }
}

}  // namespace korvaxi
