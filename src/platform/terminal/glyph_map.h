// How code page 437 reaches a terminal in the character set of the user's locale: UTF-8
// glyphs, the bytes of an 8-bit character set, the terminal's own line drawing, or plain
// ASCII stand-ins.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/video_memory.h"

namespace korvaxi::platform {

/// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG, the first that is set),
/// as the C library names it ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968"); for a locale that
/// is not installed, the character set its name gives, else ASCII.
std::string LocaleCodeset();

/// True for the names of UTF-8 ("UTF-8", "utf8").
bool IsUtf8Codeset(std::string_view codeset);

class GlyphMap {
 public:
  /// UTF-8: every byte as its standard glyph.
  GlyphMap() = default;
  /// For `codeset`; `acsc`, `enter_acs` and `exit_acs` are the terminal's line drawing
  /// (terminfo acsc, smacs, rmacs), empty where it has none.
  GlyphMap(std::string_view codeset, std::string_view acsc, std::string enter_acs,
           std::string exit_acs);

  bool Utf8() const { return utf8_; }
  /// Appends screen cell character `ch`: one glyph, in the line-drawing set or out of it
  /// as `in_line_drawing` says and leaves it.
  void AppendCell(std::string& out, std::uint8_t ch, bool& in_line_drawing) const;
  /// Leaves the line-drawing set, if in it.
  void EndCells(std::string& out, bool& in_line_drawing) const;
  /// For an 8-bit character set that has letters past ASCII: the code page 437 character
  /// of each byte from 80h, -1 where none; false for UTF-8 and ASCII, where such a byte is
  /// part of a UTF-8 character or a key with Alt.
  bool EightBitCharacters(std::array<int, 128>& characters) const;
  /// Console text in the locale's character set; letters it lacks as ASCII (ä as ae). CR,
  /// LF and TAB stay control characters.
  std::string ConsoleText(std::string_view cp437) const;

 private:
  bool utf8_ = true;
  std::array<char, 256> native_{};  ///< the byte in the locale's set, 0 when it has none
  std::array<char, 256> acs_{};     ///< the terminal's line-drawing character, 0 for none
  std::string enter_acs_, exit_acs_;
};

/// The cells of a host name (UTF-8, or any bytes) on a terminal that shows Unicode: each
/// character that code page 437 holds as that character (those a DOS name cannot hold, such
/// as ? and *, too; a letter with a combining mark where code page 437 has it whole), any
/// other as its `text`, across two cells where it is wide, combining marks with the
/// character before them; a byte that is no UTF-8 as U+FFFD; control characters, bidi
/// controls and others that would move the row (zero width, unassigned, a mark with no
/// character before it) as kStandIn. Attributes are the cells' default.
std::vector<Cell> NameCells(std::string_view host_name);

/// The plain ASCII character that stands in for code page 437 byte `ch` (arrows as ^ v < >,
/// lines as - | +, letters without their accents).
char AsciiStandIn(std::uint8_t ch);

}  // namespace korvaxi::platform
