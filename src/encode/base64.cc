#include "encode/base64.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define KORVAXI_BASE64_SSSE3 1
#endif

namespace korvaxi {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two alphabet characters for every 12-bit value, so that 3 bytes take two look-ups.
struct PairTable {
  std::array<char, 4096 * 2> chars{};
  constexpr PairTable() {
    for (int v = 0; v < 4096; ++v) {
      chars[v * 2] = kAlphabet[v >> 6];
      chars[v * 2 + 1] = kAlphabet[v & 0x3F];
    }
  }
};

constexpr PairTable kPairs;

inline void EncodeGroup(const std::uint8_t* in, char* out) {
  std::uint32_t bits = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
  std::memcpy(out, &kPairs.chars[(bits >> 12) * 2], 2);
  std::memcpy(out + 2, &kPairs.chars[(bits & 0xFFF) * 2], 2);
}

// Six bytes, read as one big-endian load of eight, give eight characters.
inline void EncodeTwoGroups(const std::uint8_t* in, char* out) {
  std::uint64_t word;
  std::memcpy(&word, in, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  auto first = static_cast<std::uint32_t>(word >> 40);
  auto second = static_cast<std::uint32_t>(word >> 16) & 0xFFFFFF;
  std::uint16_t pairs[4];
  std::memcpy(&pairs[0], &kPairs.chars[(first >> 12) * 2], 2);
  std::memcpy(&pairs[1], &kPairs.chars[(first & 0xFFF) * 2], 2);
  std::memcpy(&pairs[2], &kPairs.chars[(second >> 12) * 2], 2);
  std::memcpy(&pairs[3], &kPairs.chars[(second & 0xFFF) * 2], 2);
  std::memcpy(out, pairs, sizeof pairs);
}

inline char* EndLine(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

#ifdef KORVAXI_BASE64_SSSE3
// Twelve bytes become sixteen characters at once: a shuffle puts each group's bytes in
// place, two multiplies move its four 6-bit values into bytes of their own, and a small
// table gives the distance from each value to its alphabet character.
__attribute__((target("ssse3"))) inline __m128i EncodeTwelve(__m128i in) {
  in = _mm_shuffle_epi8(in, _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1));
  const __m128i high =
      _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
  const __m128i low =
      _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
  const __m128i values = _mm_or_si128(high, low);
  // 0..25 pick entry 13, 26..51 entry 0, 52..61 entries 1 to 10, 62 and 63 entries 11, 12.
  __m128i pick = _mm_subs_epu8(values, _mm_set1_epi8(51));
  const __m128i capitals = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
  pick = _mm_or_si128(pick, _mm_and_si128(capitals, _mm_set1_epi8(13)));
  const __m128i offsets =
      _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                    '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  return _mm_add_epi8(_mm_shuffle_epi8(offsets, pick), values);
}

// Each line: four steps of twelve bytes (the last load ends at byte 52 of the 54), then the
// last two groups.
__attribute__((target("ssse3"))) std::size_t EncodeFullLinesSsse3(const std::uint8_t* data,
                                                                  std::size_t lines, char* out) {
  char* start = out;
  for (std::size_t line = 0; line < lines; ++line) {
    for (std::size_t i = 0; i < 48; i += 12, out += 16) {
      __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), EncodeTwelve(in));
    }
    EncodeGroup(data + 48, out);
    EncodeGroup(data + 51, out + 4);
    out = EndLine(out + 8);
    data += kLineBytes;
  }
  return static_cast<std::size_t>(out - start);
}
#endif

}  // namespace

std::size_t EncodeLine(const std::uint8_t* data, std::size_t count, char* out) {
  std::size_t written = 0;
  std::size_t whole = count - count % 3;
  for (std::size_t i = 0; i < whole; i += 3, written += 4) EncodeGroup(data + i, out + written);
  std::size_t left = count - whole;
  if (left > 0) {
    // The missing bits count as zero; "=" stands for each missing byte.
    std::uint8_t group[3] = {data[whole], left == 2 ? data[whole + 1] : std::uint8_t{0}, 0};
    EncodeGroup(group, out + written);
    out[written + 3] = '=';
    if (left == 1) out[written + 2] = '=';
    written += 4;
  }
  return written;
}

std::size_t EncodeFullLinesPortable(const std::uint8_t* data, std::size_t lines, char* out) {
  char* start = out;
  for (std::size_t line = 0; line < lines; ++line) {
    // Eight bytes at a time carry two groups; the last load of a line reaches two bytes into
    // the next one, so the last line goes group by group.
    if (line + 1 < lines) {
      for (std::size_t i = 0; i < kLineBytes; i += 6, out += 8) EncodeTwoGroups(data + i, out);
    } else {
      for (std::size_t i = 0; i < kLineBytes; i += 3, out += 4) EncodeGroup(data + i, out);
    }
    out = EndLine(out);
    data += kLineBytes;
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t EncodeFullLines(const std::uint8_t* data, std::size_t lines, char* out) {
#ifdef KORVAXI_BASE64_SSSE3
  static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
  if (has_ssse3) return EncodeFullLinesSsse3(data, lines, out);
#endif
  return EncodeFullLinesPortable(data, lines, out);
}

}  // namespace korvaxi
