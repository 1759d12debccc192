#include "text/byte_table.h"

#include <bit>
#include <cstring>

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

constexpr std::size_t kWord = 8;

// Whether the eight bytes at `bytes` all lie in 20h..7Fh, which stand for themselves; most of
// a text in a language written in Latin letters does.
bool PlainWord(const char* bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::uint64_t word;
  std::memcpy(&word, bytes, kWord);
  // Below 80h, adding 60h sets the high bit exactly for the bytes from 20h on.
  return (word & kHighBits) == 0 && ((word + 0x6060606060606060) & kHighBits) == kHighBits;
}

// Each byte's text copied whole with its padding (and its length byte), past what counts as
// written; eight plain bytes at once.
std::size_t ExpandOneByOne(const char* in, std::size_t count, char* out, const ByteText* table) {
  std::size_t used = 0;
  auto put = [&](char byte) {
    const ByteText& text = table[static_cast<std::uint8_t>(byte)];
    std::memcpy(out + used, &text, sizeof(ByteText));
    used += text.length;
  };
  std::size_t i = 0;
  for (; i + kWord <= count; i += kWord) {
    if (PlainWord(in + i)) {
      std::memcpy(out + used, in + i, kWord);
      used += kWord;
    } else {
      for (std::size_t k = i; k < i + kWord; ++k) put(in[k]);
    }
  }
  for (; i < count; ++i) put(in[i]);
  return used;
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

// 64 plain bytes are copied at once; else the texts of eight bytes are gathered into one
// vector, their bytes that are not zero (nor a length) packed together and stored whole.
[[gnu::target("avx512f,avx512bw,avx512vbmi2")]] std::size_t ExpandByVectors(const char* in,
                                                                            std::size_t count,
                                                                            char* out,
                                                                            const ByteText* table) {
  const __m512i first_plain = _mm512_set1_epi8(0x20);
  const __m512i plain_span = _mm512_set1_epi8(0x60);
  const auto* texts = reinterpret_cast<const long long*>(table);
  constexpr std::uint64_t kTextBytes = 0x7F7F7F7F7F7F7F7F;  // all but each length
  std::size_t used = 0, i = 0;
  while (i + 64 <= count) {
    const __m512i bytes = _mm512_loadu_si512(in + i);
    if (_mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, first_plain), plain_span) == ~__mmask64{0}) {
      _mm512_storeu_si512(out + used, bytes);
      used += 64;
      i += 64;
      continue;
    }
    for (std::size_t end = i + 64; i < end; i += kWord) {
      // The masked forms, from zeros: GCC 12 takes the plain ones' undefined start for an
      // uninitialized value.
      const __m512i none = _mm512_setzero_si512();
      const __m512i index = _mm512_mask_cvtepu8_epi64(
          none, 0xFF, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)));
      const __m512i gathered = _mm512_mask_i64gather_epi64(none, 0xFF, index, texts, 8);
      const __mmask64 keep = _mm512_test_epi8_mask(gathered, gathered) & kTextBytes;
      _mm512_storeu_si512(out + used, _mm512_maskz_compress_epi8(keep, gathered));
      used += static_cast<std::size_t>(std::popcount(keep));
    }
  }
  return used + ExpandOneByOne(in + i, count - i, out + used, table);
}
#endif

#if KORVAXI_TABLE_VECTORS
using ExpandFunction = std::size_t (*)(const char*, std::size_t, char*, const ByteText*);

ExpandFunction ChooseExpand() {
  __builtin_cpu_init();
  const bool vectors = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                       __builtin_cpu_supports("avx512vbmi2");
  return vectors ? ExpandByVectors : ExpandOneByOne;
}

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

std::size_t ExpandBytes(const char* in, std::size_t count, char* out, const TextTable& table) {
#if KORVAXI_TABLE_VECTORS
  static const ExpandFunction expand = ChooseExpand();
  return expand(in, count, out, table.data());
#else
  return ExpandOneByOne(in, count, out, table.data());
#endif
}

namespace one_by_one {

void MapBytes(const char* in, std::size_t count, char* out, const ByteTable& table) {
  MapOneByOne(in, count, out, table.data());
}

std::size_t ExpandBytes(const char* in, std::size_t count, char* out, const TextTable& table) {
  return ExpandOneByOne(in, count, out, table.data());
}

}  // namespace one_by_one

}  // namespace korvaxi
