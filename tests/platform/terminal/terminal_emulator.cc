/*
 * Plays terminal output into a grid of cells, so that the bytes a program sent can be judged by
 * what a screen would show. Feed() takes them one at a time and hands finished characters to
 * Glyph() and finished control sequences to Control(), which moves the cursor, erases, scrolls or
 * passes attributes to Sgr(). Unfinished ones stay in pending_ between calls, so output may be cut
 * at any byte. Much of what is not handled is noted in `unknown`, and LooksAlike() compares two
 * cells by appearance.
 */
#include "terminal_emulator.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <charconv>

namespace korvaxi::platform {
namespace {

// Splits at semicolons; an empty part counts as 0, because from_chars leaves the value alone when
// it fails. "3;;6" gives 3, 0, 6, and an empty string gives a single 0, so callers may read the
// first element unchecked.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers;
  while (true) {
    std::size_t end = params.find(';');
    std::string_view one = params.substr(0, end);
    int value = 0;
    std::from_chars(one.data(), one.data() + one.size(), value);
    numbers.push_back(value);
    if (end == std::string_view::npos) return numbers;
    params.remove_prefix(end + 1);
  }
}

// The first number, where 0 or missing means `fallback`.
int Count(const std::vector<int>& numbers, std::size_t index = 0, int fallback = 1) {
  return index < numbers.size() && numbers[index] > 0 ? numbers[index] : fallback;
}

int Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

char32_t DecodeUtf8(std::string_view bytes) {
  // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. E2 94 82 gives 2, then 0x94, then 0x2502.
  char32_t ch = static_cast<unsigned char>(bytes[0]) & (0x7F >> bytes.size());
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    ch = (ch << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  return ch;
}

// The colours a cell shows, reverse video applied; -1 the default background, -2 the
// default foreground.
int ShownForeground(const CellStyle& s) {
  // The two defaults need different values: a plain default cell shows -2 on -1, a reversed one -1
  // on -2, and so LooksAlike() can tell them apart.
  if (s.reverse) return s.background >= 0 ? s.background : -1;
  return s.foreground >= 0 ? s.foreground : -2;
}
int ShownBackground(const CellStyle& s) {
  if (s.reverse) return s.foreground >= 0 ? s.foreground : -2;
  return s.background >= 0 ? s.background : -1;
}

}  // namespace

// The scrolling region's lower end starts at the last row. While automatic wrapping is on,
// wrap_waits keeps the cursor in the last column until the next glyph; without it the cursor goes
// to the next line at once.
TerminalEmulator::TerminalEmulator(int columns, int rows, bool erase_keeps_background, bool utf8,
                                   bool wrap_waits)
    : columns_(columns),
      rows_(rows),
      erase_keeps_background_(erase_keeps_background),
      utf8_(utf8),
      wrap_waits_(wrap_waits),
      cells_(static_cast<std::size_t>(columns * rows)),
      bottom_(rows - 1) {}

void TerminalEmulator::Feed(std::string_view bytes) {
  for (char byte : bytes) {
    auto b = static_cast<unsigned char>(byte);
    if (!pending_.empty() && pending_[0] != '\x1b') {  // inside a UTF-8 character
      pending_ += byte;
      if (static_cast<int>(pending_.size()) == Utf8Length(pending_[0])) {
        Glyph(DecodeUtf8(pending_));
        pending_.clear();
      }
      continue;
    }
    if (!pending_.empty()) {  // inside an escape sequence
      pending_ += byte;
      // The second byte settles the kind: an opening bracket or a parenthesis needs more bytes,
      // any other ends the sequence here.
      if (pending_.size() == 2) {
        if (byte == '[' || byte == '(' || byte == ')') continue;
        if (byte == 'M') {
          wrap_pending_ = false;
          if (row_ == top_) {
            ScrollDown(top_, bottom_, 1);
          } else if (row_ > 0) {
            --row_;
          }
        } else if (byte != '=' && byte != '>') {
          unknown.push_back(pending_);
        }
        pending_.clear();
        continue;
      }
      if (pending_[1] != '[') {  // a character set: ESC ( B, ESC ) 0
        if (pending_[1] == '(') g0_line_drawing_ = byte == '0';
        pending_.clear();
        continue;
      }
      // A byte from 0x40 to 0x7E ends the sequence. For ESC [ 2 J four bytes are stored by then,
      // and taking off ESC, the bracket and the final one leaves "2".
      if (b >= 0x40 && b <= 0x7E) {
        std::string_view params(pending_.data() + 2, pending_.size() - 3);
        bool is_private = !params.empty() && params[0] == '?';
        if (is_private) params.remove_prefix(1);
        Control(params, byte, is_private);
        pending_.clear();
      }
      continue;
    }
    switch (b) {
      case 0x1B:
        pending_.assign(1, '\x1b');
        break;
      case '\r':
        column_ = 0;
        wrap_pending_ = false;
        break;
      case '\n':
        wrap_pending_ = false;
        LineFeed();
        break;
      case '\b':
        wrap_pending_ = false;
        column_ = std::max(column_ - 1, 0);
        break;
      case '\f':  // a form feed clears the screen (the Sun console's clear)
        for (int r = 0; r < rows_; ++r) EraseCells(r, 0, columns_);
        row_ = column_ = 0;
        wrap_pending_ = false;
        break;
      case 0x0E:
      case 0x0F:
        shifted_ = b == 0x0E;
        break;
      default:
        if (b < 0x20) {
          unknown.push_back(std::string(1, byte));
        } else if (b < 0x80 || !utf8_) {
          Glyph(b);
        } else {
          pending_ = byte;
        }
    }
  }
}

// Columns a glyph takes, as a UTF-8 terminal's wcwidth says: 0 for a combining mark.
static int GlyphWidth(char32_t glyph) {
  if (glyph < 0x80) return 1;
  // wcwidth depends on the locale, so a UTF-8 one, created once and kept, is set for this thread
  // during the call and the former one put back.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  locale_t before = uselocale(utf8);
  int width = wcwidth(static_cast<wchar_t>(glyph));
  uselocale(before);
  return width;
}

void TerminalEmulator::Glyph(char32_t glyph) {
  int width = utf8_ ? GlyphWidth(glyph) : 1;
  if (width == 0) {
    // A combining mark joins the glyph last written. It returns before a waiting wrap is carried
    // out, so it still reaches a glyph in the last column.
    if (last_cell_ >= 0) cells_[last_cell_].marks += glyph;
    return;
  }
  if (width < 0) unknown.push_back("a glyph of no width");
  if (wrap_pending_) {
    column_ = 0;
    LineFeed();
    wrap_pending_ = false;
  }
  if (width == 2 && column_ == columns_ - 1) unknown.push_back("a wide glyph in the last column");
  // The row has to shift before the glyph is stored, or the new glyph would be pushed along with
  // the rest.
  if (insert_mode_) InsertBlanks(width == 2 ? 2 : 1);
  ClearOtherHalf(column_);
  last_cell_ = row_ * columns_ + column_;
  cells_[last_cell_] = {glyph, pen_,
                        glyph != U' ' && (g0_line_drawing_ || shifted_ || font_line_drawing_)};
  last_glyph_ = glyph;
  if (width == 2 && column_ < columns_ - 1) {
    ++column_;
    ClearOtherHalf(column_);
    cells_[row_ * columns_ + column_] = {U' ', pen_, false, {}, true};
  }
  if (column_ < columns_ - 1) {
    ++column_;
  } else if (auto_wrap_ && wrap_waits_) {
    // The cursor stays on the last column, so a carriage return or a cursor move arriving now
    // cancels the wrap and no line feed happens.
    wrap_pending_ = true;
  } else if (auto_wrap_) {
    column_ = 0;
    LineFeed();
  }
}

// A glyph written over half of a double-width one blanks its other half.
void TerminalEmulator::ClearOtherHalf(int column) {
  EmulatedCell& cell = cells_[row_ * columns_ + column];
  if (cell.right_half && column > 0) {
    EmulatedCell& left = cells_[row_ * columns_ + column - 1];
    left = {U' ', left.style};
  } else if (column + 1 < columns_ && cells_[row_ * columns_ + column + 1].right_half) {
    EmulatedCell& right = cells_[row_ * columns_ + column + 1];
    right = {U' ', right.style};
  }
}

void TerminalEmulator::Control(std::string_view params, char final, bool is_private) {
  std::vector<int> n = Numbers(params);
  // Private modes are accepted in silence, and only automatic wrapping, number 7, has an effect
  // here.
  if (is_private) {
    if (final != 'h' && final != 'l') {
      unknown.push_back(std::string(1, '?').append(params).append(1, final));
    } else if (params == "7") {
      auto_wrap_ = final == 'h';
    }
    return;
  }
  // A repeat acts as if the glyph were sent again, so it has to see a waiting wrap; the other
  // sequences that get this far cancel it.
  if (final != 'b') wrap_pending_ = false;
  auto clamp_row = [this](int row) { return std::clamp(row, 0, rows_ - 1); };
  auto clamp_column = [this](int column) { return std::clamp(column, 0, columns_ - 1); };
  switch (final) {
    case 'H':
      // Positions are sent counting from 1 and kept from 0: "3;6" becomes row 2, column 5. Values
      // past the screen stop at its edge.
      row_ = clamp_row(Count(n, 0) - 1);
      column_ = clamp_column(Count(n, 1) - 1);
      break;
    case 'G':
    case '`':
      column_ = clamp_column(Count(n) - 1);
      break;
    case 'd':
      row_ = clamp_row(Count(n) - 1);
      break;
    case 'C':
      column_ = clamp_column(column_ + Count(n));
      break;
    case 'D':
      column_ = clamp_column(column_ - Count(n));
      break;
    case 'X':
      EraseCells(row_, column_, std::min(column_ + Count(n), columns_));
      break;
    case 'K':
      EraseCells(row_, column_, columns_);
      break;
    case 'J':
      if (n[0] == 0) {  // from the cursor on
        EraseCells(row_, column_, columns_);
        for (int r = row_ + 1; r < rows_; ++r) EraseCells(r, 0, columns_);
      } else if (n[0] == 2) {
        for (int r = 0; r < rows_; ++r) EraseCells(r, 0, columns_);
      } else {
        unknown.push_back(std::string(1, 'J').append(params));
      }
      break;
    case 'b':
      for (int i = Count(n); i > 0; --i) Glyph(last_glyph_);
      break;
    case 'r':
      // Without numbers the region becomes the whole screen, rows 0 to rows_ - 1.
      top_ = Count(n, 0) - 1;
      bottom_ = Count(n, 1, rows_) - 1;
      row_ = column_ = 0;
      break;
    case 'S':
      ScrollUp(top_, bottom_, Count(n));
      break;
    case 'T':
      ScrollDown(top_, bottom_, Count(n));
      break;
    case 'L':
    case 'M':
      // Lines move between the cursor's row and the region's bottom; with the cursor outside the
      // region nothing happens.
      if (row_ >= top_ && row_ <= bottom_) {
        if (final == 'L') {
          ScrollDown(row_, bottom_, Count(n));
        } else {
          ScrollUp(row_, bottom_, Count(n));
        }
        column_ = 0;
      }
      break;
    case 'm':
      Sgr(params);
      break;
    case '@':
      InsertBlanks(Count(n));
      break;
    case 'h':
    case 'l':
      if (params == "4") {
        insert_mode_ = final == 'h';
      } else {
        unknown.push_back(std::string(params) + final);
      }
      break;
    case 't':  // window operations
      break;
    default:
      unknown.push_back(std::string(params) + final);
  }
}

void TerminalEmulator::Sgr(std::string_view params) {
  std::vector<int> n = Numbers(params);
  // An empty parameter string arrives as a single 0 and so resets the pen. Codes apply from left
  // to right, and 38;5;n or 48;5;n uses up three numbers.
  for (std::size_t i = 0; i < n.size(); ++i) {
    int code = n[i];
    if (code == 0) {
      pen_ = CellStyle{};
    } else if (code == 1) {
      pen_.bold = true;
    } else if (code == 7) {
      pen_.reverse = true;
    } else if (code == 10 || code == 11) {  // the primary font, the line-drawing one
      font_line_drawing_ = code == 11;
    } else if (code == 22) {
      pen_.bold = false;
    } else if (code == 27) {
      pen_.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen_.foreground = code - 30;
    } else if (code >= 40 && code <= 47) {
      pen_.background = code - 40;
    } else if (code >= 90 && code <= 97) {
      pen_.foreground = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      pen_.background = code - 100 + 8;
    } else if (code == 39) {
      pen_.foreground = -1;
    } else if (code == 49) {
      pen_.background = -1;
    } else if ((code == 38 || code == 48) && i + 2 < n.size() && n[i + 1] == 5) {
      (code == 38 ? pen_.foreground : pen_.background) = n[i + 2];
      i += 2;
    } else {
      unknown.push_back("SGR " + std::to_string(code));
    }
  }
}

// Only the region's bottom row scrolls. With the cursor below the region, the last screen row
// holds it in place.
void TerminalEmulator::LineFeed() {
  if (row_ == bottom_) {
    ScrollUp(top_, bottom_, 1);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

EmulatedCell TerminalEmulator::Blank() const {
  EmulatedCell blank;
  // Only the pen's background carries over to erased cells; its foreground, bold and reverse do
  // not.
  if (erase_keeps_background_) blank.style.background = pen_.background;
  return blank;
}

void TerminalEmulator::ScrollUp(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  // Going from the top down reads each row before it is overwritten. Over rows 0 to 4 with a count
  // of 2, rows 0 to 2 take the contents of 2 to 4, and rows 3 and 4 become blank.
  for (int r = top; r <= bottom; ++r) {
    for (int c = 0; c < columns_; ++c) {
      cells_[r * columns_ + c] = r + count <= bottom ? At(c, r + count) : Blank();
    }
  }
}

void TerminalEmulator::ScrollDown(int top, int bottom, int count) {
  count = std::min(count, bottom - top + 1);
  // From the bottom up, because here each row's source lies above it and must be read first.
  for (int r = bottom; r >= top; --r) {
    for (int c = 0; c < columns_; ++c) {
      cells_[r * columns_ + c] = r - count >= top ? At(c, r - count) : Blank();
    }
  }
}

void TerminalEmulator::EraseCells(int row, int from, int to) {
  for (int c = from; c < to; ++c) cells_[row * columns_ + c] = Blank();
}

void TerminalEmulator::InsertBlanks(int count) {
  auto row = cells_.begin() + row_ * columns_;
  // Cells pushed past the right edge are lost: at column 78 of 80 a count of 5 becomes 2. The move
  // runs backward because source and target overlap.
  count = std::min(count, columns_ - column_);
  std::move_backward(row + column_, row + columns_ - count, row + columns_);
  std::fill(row + column_, row + column_ + count, Blank());
}

// Colours count as shown, not as stored: 4 on 2 reversed equals a plain 2 on 4. A space shows no
// strokes, so its foreground and bold don't matter, but its background does.
bool LooksAlike(const EmulatedCell& a, const EmulatedCell& b) {
  if (a.glyph != b.glyph || a.line_drawing != b.line_drawing) return false;
  if (a.marks != b.marks || a.right_half != b.right_half) return false;
  if (ShownBackground(a.style) != ShownBackground(b.style)) return false;
  if (a.glyph == U' ') return true;
  return ShownForeground(a.style) == ShownForeground(b.style) && a.style.bold == b.style.bold;
}

}  // namespace korvaxi::platform
