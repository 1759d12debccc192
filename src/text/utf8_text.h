// UTF-8: the one decoder, the control characters a line must not show, text from the host
// made valid, and the FILENAMES case rule applied to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvaxi {

/// One UTF-8 character: its length in bytes (1 to 4; 0 for none) and its code point.
struct Utf8Char {
  std::size_t length = 0;
  char32_t code = 0;
};

/// The well-formed UTF-8 character at the start of `text`; length 0 when the first byte
/// begins none (a stray, overlong, surrogate or too large form, or a cut one). The one
/// decoder of UTF-8 in the program.
Utf8Char DecodeUtf8(std::string_view text);
/// The length of the well-formed UTF-8 character at the start of `text` (1 to 4), else 0.
inline std::size_t Utf8CharLength(std::string_view text) { return DecodeUtf8(text).length; }
/// How many bytes the character that `lead` begins has (2 to 4), 1 for ASCII, 0 for a byte
/// that begins none; for a reader that must wait for the rest of a character.
std::size_t Utf8LengthOfLead(std::uint8_t lead);
/// Whether `code` is a control character: C0, DEL or C1 (U+0080 to U+009F).
constexpr bool IsControlCharacter(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}
/// Whether `code` is a control of the bidirectional order (U+061C, U+200E, U+200F, U+202A
/// to U+202E, U+2066 to U+2069): shown, it reorders the text around it.
constexpr bool IsBidiControl(char32_t code) {
  return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

/// Whether bytes that arrive in pieces, a character possibly cut between two, are valid
/// UTF-8 with at least one character beyond ASCII.
class Utf8Check {
 public:
  /// Looks at the next piece.
  void Add(std::string_view bytes);
  /// After the last piece: valid UTF-8 that holds a character beyond ASCII.
  bool IsUtf8BeyondAscii() const { return valid_ && cut_.empty() && beyond_ascii_; }

 private:
  std::string cut_;  ///< the start of a character that the last piece cut off
  bool valid_ = true;
  bool beyond_ascii_ = false;
};

/// `bytes` as valid UTF-8: each byte that begins no well-formed character becomes U+FFFD.
std::string ValidUtf8(std::string_view bytes);
/// UTF-8 text with a to z and ä, ö, ü in capitals; nothing else changes.
std::string UpperNameUtf8(std::string_view text);

}  // namespace korvaxi
