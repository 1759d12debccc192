// The base64 lines of a part file: 54 input bytes give one line of 72 characters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvaxi {

/// Input bytes of one full line.
inline constexpr std::size_t kLineBytes = 54;
/// Characters of one full line, without its line end.
inline constexpr std::size_t kLineChars = 72;
/// A full line with its CR LF.
inline constexpr std::size_t kFullLineSize = kLineChars + 2;

/// Encodes `count` (at most 54) bytes as one line without line end, padded with "=" to a
/// multiple of 4 characters; returns the characters written to `out`.
std::size_t EncodeLine(const std::uint8_t* data, std::size_t count, char* out);

/// Encodes `lines` full lines of 54 bytes from `data`, each followed by CR LF; returns the
/// bytes written to `out` (74 per line). Uses the processor's vector unit where it has one.
std::size_t EncodeFullLines(const std::uint8_t* data, std::size_t lines, char* out);

/// The same as `EncodeFullLines` on any processor, without vector instructions.
std::size_t EncodeFullLinesPortable(const std::uint8_t* data, std::size_t lines, char* out);

}  // namespace korvaxi
