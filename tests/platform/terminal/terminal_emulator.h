// A terminal in memory that takes the bytes a frame sends, as a VT100-style terminal
// (xterm, the Linux console, tmux) takes them, for tests that compare what it then shows
// with the cells the program meant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_render.h"

namespace korvaxi::platform {

struct EmulatedCell {
  char32_t glyph = U' ';
  CellStyle style;            ///< -1 colours: the terminal's default ones
  bool line_drawing = false;  ///< written in the line-drawing set
  std::u32string marks{};     ///< combining marks written after the glyph
  bool right_half = false;    ///< covered by the double-width glyph left of it
};

class TerminalEmulator {
 public:
  /// `erase_keeps_background`: erased and scrolled-in cells take the present background.
  /// Bytes are UTF-8, or with `utf8` false each byte one ISO-8859-1 character.
  /// `wrap_waits`: a character in the last column leaves the cursor there until the next
  /// one (xenl); else the cursor wraps at once, and in the bottom row scrolls the screen.
  TerminalEmulator(int columns, int rows, bool erase_keeps_background, bool utf8 = true,
                   bool wrap_waits = true);

  /// Takes bytes; a sequence it does not know is recorded in `unknown`.
  void Feed(std::string_view bytes);

  const EmulatedCell& At(int column, int row) const { return cells_[row * columns_ + column]; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  std::vector<std::string> unknown;

 private:
  void Glyph(char32_t glyph);
  void Control(std::string_view params, char final, bool is_private);
  void Sgr(std::string_view params);
  void LineFeed();
  void ScrollUp(int top, int bottom, int count);
  void ScrollDown(int top, int bottom, int count);
  void EraseCells(int row, int from, int to);
  void InsertBlanks(int count);
  void ClearOtherHalf(int column);
  EmulatedCell Blank() const;

  int columns_, rows_;
  bool erase_keeps_background_, utf8_, wrap_waits_;
  bool auto_wrap_ = true, insert_mode_ = false;
  std::vector<EmulatedCell> cells_;
  int row_ = 0, column_ = 0;
  bool wrap_pending_ = false;
  int top_ = 0, bottom_;
  CellStyle pen_;
  char32_t last_glyph_ = U' ';
  int last_cell_ = -1;   // the cell the last glyph went to, for combining marks
  std::string pending_;  // an unfinished escape sequence or UTF-8 character
  // The line-drawing set, selected as G0 (ESC ( 0), by shifting to G1 (SO) or as a font.
  bool g0_line_drawing_ = false, shifted_ = false, font_line_drawing_ = false;
};

/// How a cell looks: its glyph (and character set), and for a blank only the colour it
/// shows (reverse video shows the foreground), for other glyphs the colours and
/// brightness as set.
bool LooksAlike(const EmulatedCell& a, const EmulatedCell& b);

}  // namespace korvaxi::platform
