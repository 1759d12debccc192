// Bytes replaced through a table of all 256, as the character set conversions do: 64 bytes at
// a time where the processor can look them up so (AVX-512 VBMI), else one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvaxi {

using ByteTable = std::array<std::uint8_t, 256>;

/// `count` bytes from `in`, each replaced through `table`, into `out` (which may be `in`).
void MapBytes(const char* in, std::size_t count, char* out, const ByteTable& table);

}  // namespace korvaxi
