#include "encode/base64.h"

#include <array>
#include <cstring>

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

std::size_t EncodeFullLines(const std::uint8_t* data, std::size_t lines, char* out) {
  char* start = out;
  for (std::size_t line = 0; line < lines; ++line) {
    for (std::size_t i = 0; i < kLineBytes; i += 3, out += 4) EncodeGroup(data + i, out);
    out[0] = '\r';
    out[1] = '\n';
    out += 2;
    data += kLineBytes;
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace korvaxi
