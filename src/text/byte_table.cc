#include "text/byte_table.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KORVAXI_TABLE_VECTORS 1
#endif

namespace korvaxi {

namespace {

// Kept apart, so that the compiler sees an `out` that may overlap the table and keeps to the
// plain loop: its vector form builds its vectors in memory and costs twice as much.
[[gnu::noinline]] void MapOneByOne(const char* in, std::size_t count, char* out,
                                   const std::uint8_t* table) {
  for (std::size_t i = 0; i < count; ++i)
    out[i] = static_cast<char>(table[static_cast<std::uint8_t>(in[i])]);
}

#if KORVAXI_TABLE_VECTORS
// Each byte's low seven bits pick from one half of the table, its high bit the half.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void MapByVectors(const char* in, std::size_t count,
                                                                 char* out,
                                                                 const std::uint8_t* table) {
  const __m512i low0 = _mm512_loadu_si512(table);
  const __m512i low1 = _mm512_loadu_si512(table + 64);
  const __m512i high0 = _mm512_loadu_si512(table + 128);
  const __m512i high1 = _mm512_loadu_si512(table + 192);
  for (std::size_t i = 0; i < count; i += 64) {
    const __mmask64 some = count - i >= 64 ? ~__mmask64{0} : (__mmask64{1} << (count - i)) - 1;
    const __m512i bytes = _mm512_maskz_loadu_epi8(some, in + i);
    const __m512i low = _mm512_permutex2var_epi8(low0, bytes, low1);
    const __m512i high = _mm512_permutex2var_epi8(high0, bytes, high1);
    _mm512_mask_storeu_epi8(out + i, some,
                            _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high));
  }
}
#endif

#if KORVAXI_TABLE_VECTORS
using MapFunction = void (*)(const char*, std::size_t, char*, const std::uint8_t*);

MapFunction ChooseMap() {
  __builtin_cpu_init();
  const bool vectors = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                       __builtin_cpu_supports("avx512vbmi");
  return vectors ? MapByVectors : MapOneByOne;
}
#endif

}  // namespace

void MapBytes(const char* in, std::size_t count, char* out, const ByteTable& table) {
#if KORVAXI_TABLE_VECTORS
  static const MapFunction map = ChooseMap();
  map(in, count, out, table.data());
#else
  MapOneByOne(in, count, out, table.data());
#endif
}

}  // namespace korvaxi
