// UTF-8 text from the host: made valid, and the FILENAMES case rule applied to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvaxi {

/// The length of the well-formed UTF-8 character at the start of `text` (1 to 4); 0 when
/// the first byte begins none (a stray, overlong, surrogate or too large form, or a cut one).
std::size_t Utf8CharLength(std::string_view text);
/// `bytes` as valid UTF-8: each byte that begins no well-formed character becomes U+FFFD.
std::string ValidUtf8(std::string_view bytes);
/// UTF-8 text with a to z and ä, ö, ü in capitals; nothing else changes.
std::string UpperNameUtf8(std::string_view text);

}  // namespace korvaxi
