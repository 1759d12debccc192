#include "platform/terminal/terminal_render.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/terminal/visible_part.h"
#include "text/cp437.h"

namespace korvaxi::platform {
namespace {

// The PC's colour order (blue before red) in ANSI's order (red before blue).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How light each of the 16 PC colours looks on a grey-scale display (0 to 255).
constexpr int kGreyLevel[16] = {0,  19,  100, 119, 51,  70,  101, 170,
                                85, 104, 185, 204, 136, 155, 236, 255};
// Backgrounds from green's grey level up look light: shown as reverse video.
constexpr int kLightBackground = 100;

// The visible part of the 80 x 25 screen, and whether the hint line is needed.
struct Visible {
  int columns, rows;
  bool hint;
};

Visible VisiblePart(int columns, int rows) {
  columns = std::max(columns, 0);
  return {std::min(columns, kScreenColumns), ShownRows(columns, rows), ShowsHint(columns, rows)};
}

bool IsBlank(const Cell& cell) { return cell.text[0] == 0 && Cp437ToUnicode(cell.ch) == U' '; }

// Whether a double-width character and its right half stand at `column` of `row`, both
// before `pair_end`.
bool PairAt(const Cell* row, int column, int pair_end) {
  const Cell& cell = row[column];
  return cell.wide && cell.text[0] != 0 && cell.text[0] != kRightHalf && column + 1 < pair_end &&
         row[column + 1].text[0] == kRightHalf;
}

// Cell `column` of `row` as it is drawn: its own character, or on a terminal that shows
// Unicode its `text`; the right half of a character that its left half draws comes back as
// it is, to be passed over. Half a character whose other half is gone (a box over it) is
// drawn as its code page 437 character.
Cell Drawn(const Cell* row, int column, int pair_end, bool unicode) {
  Cell cell = row[column];
  bool whole = cell.text[0] == 0 ||
               (cell.text[0] == kRightHalf ? column > 0 && PairAt(row, column - 1, pair_end)
                                           : !cell.wide || PairAt(row, column, pair_end));
  if (!unicode || !whole) {
    cell.text = {};
    cell.wide = false;
  }
  return cell;
}

// What the terminal shows before the frame, row by row: the row of `cells` that each
// terminal row shows, or -1 where the row is not known (cleared, or scrolled in).
struct ShownRows {
  const VideoMemory* cells = nullptr;
  std::array<int, kScreenRows> source{};

  const Cell* Row(int row) const { return source[row] < 0 ? nullptr : &cells->At(0, source[row]); }
};

ShownRows Unknown() {
  ShownRows rows;
  rows.source.fill(-1);
  return rows;
}

ShownRows Known(const VideoMemory& cells) {
  ShownRows rows;
  rows.cells = &cells;
  for (int r = 0; r < kScreenRows; ++r) rows.source[r] = r;
  return rows;
}

// The bytes of one frame as they are put together, with what the terminal's cursor and
// style are after them.
class FrameWriter {
 public:
  FrameWriter(const RenderStrings& strings, int terminal_columns, int terminal_rows, const Pen& pen)
      : strings_(strings),
        terminal_columns_(terminal_columns),
        terminal_rows_(terminal_rows),
        have_style_(pen.known),
        style_(pen.style),
        row_(pen.row),
        column_(pen.column) {}

  std::string& out() { return out_; }

  void SetStyle(const CellStyle& style) {
    if (have_style_ && style == style_) return;
    EndCells();  // some terminals' attribute reset leaves the line-drawing set, not all
    out_ +=
        have_style_ && strings_.restyle ? strings_.restyle(style_, style) : strings_.style(style);
    style_ = style;
    have_style_ = true;
  }

  // The cursor to (row, column): by a move, or by writing again the cells before it when
  // that is shorter (they are already right, in the present style).
  void MoveTo(int row, int column, const VideoMemory& next) {
    if (row == row_ && column == column_) return;
    std::string move = strings_.move(row, column);
    if (row_ >= 0 && column_ >= 0 && strings_.move_from) {
      std::string from_here = strings_.move_from(row, column, row_, column_);
      if (!from_here.empty() && from_here.size() < move.size()) move = from_here;
    }
    if (row == row_ && column_ >= 0 && column_ < column && have_style_) {
      std::string again;
      bool in_line_drawing = in_line_drawing_;
      for (int c = column_; c < column && again.size() < move.size(); ++c) {
        const Cell& cell = next.At(c, row);
        if (cell.text[0] != 0 || StyleOf(cell.attr, strings_.mode) != style_) {
          again = move;
          break;
        }
        AppendGlyph(again, cell.ch, in_line_drawing);
      }
      if (again.size() < move.size()) {
        move = again;
        in_line_drawing_ = in_line_drawing;
      }
    }
    out_ += move;
    row_ = row;
    column_ = column;
  }

  // A cell as `Drawn` gives it, but not the right half of a character.
  void Put(const Cell& cell) {
    if (cell.text[0] == 0) {
      AppendGlyph(out_, cell.ch, in_line_drawing_);
      Advance(1);
      return;
    }
    for (char32_t ch : cell.text) {
      if (ch != 0) AppendUtf8(out_, ch);
    }
    Advance(cell.wide ? 2 : 1);
  }

  // Whether (row, column) is the terminal's bottom-right cell and must be written as
  // `strings_.corner` says.
  bool IsCorner(int row, int column) const {
    return strings_.corner != CornerWrite::kDirect && row == terminal_rows_ - 1 &&
           column == terminal_columns_ - 1;
  }

  // The cells that `PutCorner` writes: the corner, and by insertion the cell before it.
  int CornerCells() const { return strings_.corner == CornerWrite::kInsert ? 2 : 1; }

  // The corner and the cell before it as `Drawn` gives them, neither half a character.
  void PutCorner(int row, int column, const Cell& before, const Cell& corner,
                 const VideoMemory& next) {
    if (strings_.corner == CornerWrite::kLeave ||
        (strings_.corner == CornerWrite::kInsert && column == 0)) {
      return;
    }
    if (strings_.corner != CornerWrite::kInsert) {
      MoveTo(row, column, next);
      SetStyle(StyleOf(corner.attr, strings_.mode));
      out_ += strings_.margins_off;
      Put(corner);
      out_ += strings_.margins_on;
      return;
    }
    // Written one cell to the left, then pushed into the corner by inserting the
    // character meant for that cell before it.
    MoveTo(row, column - 1, next);
    SetStyle(StyleOf(corner.attr, strings_.mode));
    Put(corner);
    MoveTo(row, column - 1, next);
    SetStyle(StyleOf(before.attr, strings_.mode));
    out_ += strings_.insert_before;
    Put(before);
    out_ += strings_.insert_after;
  }

  // Bytes that write `columns` cells, outside the line-drawing set.
  void Append(const std::string& bytes, int columns) {
    EndCells();
    out_ += bytes;
    Advance(columns);
  }

  // Out of the line-drawing set, as every frame ends.
  void EndCells() {
    if (strings_.glyphs != nullptr) strings_.glyphs->EndCells(out_, in_line_drawing_);
  }

  void CursorUnknown() { row_ = column_ = -1; }
  Pen pen() const { return {have_style_, style_, row_, column_}; }

 private:
  void AppendGlyph(std::string& out, std::uint8_t ch, bool& in_line_drawing) const {
    if (strings_.glyphs != nullptr) {
      strings_.glyphs->AppendCell(out, ch, in_line_drawing);
    } else {
      AppendUtf8(out, Cp437ToUnicode(ch));
    }
  }

  // A cursor that reached the terminal's last column waits there to wrap: not known.
  void Advance(int columns) {
    if (column_ < 0) return;
    column_ += columns;
    if (column_ >= terminal_columns_) CursorUnknown();
  }

  const RenderStrings& strings_;
  const int terminal_columns_, terminal_rows_;
  std::string out_;
  bool have_style_;
  CellStyle style_;
  int row_, column_;
  bool in_line_drawing_ = false;  // the terminal's line-drawing set is selected
};

// Whether an erased cell is the very cell a blank written in `style` is: terminals record
// an erased cell with the default foreground and no attributes, and in the present
// background only where they keep it (else the default one). Erasing in other styles
// would look the same but leave a different foreground on record, which screen captures
// and copies with colours show.
bool ErasesAs(const CellStyle& style, const RenderStrings& strings) {
  if (!strings.erase || style.foreground >= 0 || style.bold || style.reverse) return false;
  return strings.erase_keeps_background || style.background < 0;
}

class RowDrawer {
 public:
  RowDrawer(FrameWriter& writer, const VideoMemory& next, const RenderStrings& strings, int columns)
      : writer_(writer),
        next_(next),
        strings_(strings),
        columns_(columns),
        unicode_(strings.glyphs == nullptr) {}

  // The cells of row `row` that differ from `shown` (nullptr: every cell).
  void Draw(int row, const Cell* shown) {
    row_ = row;
    bool corner = writer_.IsCorner(row, columns_ - 1);
    // A character across the corner could be written neither way: its halves show alone.
    pair_end_ = corner ? columns_ - 1 : columns_;
    FindChanges(shown);
    end_ = columns_;
    if (corner) end_ = Changed(columns_ - 1) ? columns_ - writer_.CornerCells() : columns_ - 1;
    const Cell* cells = &next_.At(0, row);
    for (int c = 0; c < end_;) {
      if (!Changed(c)) {
        ++c;
        continue;
      }
      Cell cell = Drawn(cells, c, pair_end_, unicode_);
      if (cell.text[0] == kRightHalf) {  // drawn with its left half
        ++c;
        continue;
      }
      CellStyle style = StyleOf(cell.attr, strings_.mode);
      if (IsBlank(cell)) {
        int end = BlankRunEnd(c, cell.attr);
        if (end - c > 1) {
          c = DrawBlanks(c, end, style);
          continue;
        }
      }
      writer_.MoveTo(row, c, next_);
      writer_.SetStyle(style);
      writer_.Put(cell);
      c += cell.wide ? 2 : 1;
    }
    if (corner && Changed(columns_ - 1)) {
      writer_.PutCorner(row, columns_ - 1, Drawn(cells, columns_ - 2, pair_end_, unicode_),
                        Drawn(cells, columns_ - 1, pair_end_, unicode_), next_);
    }
  }

 private:
  // The cells that differ from `shown` (nullptr: all); both halves of a character where
  // either half, before or after, differs, as a terminal clears the other half of a
  // character written over in part.
  void FindChanges(const Cell* shown) {
    const Cell* cells = &next_.At(0, row_);
    for (int c = 0; c < columns_; ++c) changed_[c] = shown == nullptr || !(shown[c] == cells[c]);
    if (!unicode_ || shown == nullptr) return;
    for (int c = 0; c + 1 < columns_; ++c) {
      bool pair = PairAt(cells, c, pair_end_) || PairAt(shown, c, pair_end_);
      if (pair && (changed_[c] || changed_[c + 1])) changed_[c] = changed_[c + 1] = true;
    }
  }

  bool Changed(int column) const { return changed_[column]; }

  // The end of the blanks in `attr` from `column` on, after the last of them that changed.
  int BlankRunEnd(int column, std::uint8_t attr) const {
    int end = column + 1;
    for (int c = column + 1; c < end_; ++c) {
      const Cell& cell = next_.At(c, row_);
      if (cell.attr != attr || !IsBlank(cell)) break;
      if (Changed(c)) end = c + 1;
    }
    return end;
  }

  int NextChange(int column) const {
    for (int c = column; c < columns_; ++c) {
      if (Changed(c)) return c;
    }
    return -1;
  }

  // The blanks from `begin` to `end` in the shortest of the forms the terminal has:
  // written one by one, repeated, or erased (then the cursor moves on to what follows).
  int DrawBlanks(int begin, int end, const CellStyle& style) {
    int count = end - begin;
    writer_.MoveTo(row_, begin, next_);
    writer_.SetStyle(style);
    std::size_t best = static_cast<std::size_t>(count);
    std::string repeat = strings_.repeat_blank ? strings_.repeat_blank(count) : std::string();
    std::string erase;
    if (ErasesAs(style, strings_)) {
      erase = strings_.erase(count);
      int after = NextChange(end);
      std::size_t move_on = after < 0 ? 0 : strings_.move(row_, after).size();
      if (erase.size() + move_on < best) {
        best = erase.size() + move_on;
      } else {
        erase.clear();
      }
    }
    if (!repeat.empty() && repeat.size() <= best) {
      writer_.Append(repeat, count);
    } else if (!erase.empty()) {
      writer_.out() += erase;
    } else {
      for (int c = begin; c < end; ++c) writer_.Put(next_.At(c, row_));
    }
    return end;
  }

  FrameWriter& writer_;
  const VideoMemory& next_;
  const RenderStrings& strings_;
  const int columns_;
  const bool unicode_;  // the terminal shows the cells' `text`
  int row_ = 0;
  int end_ = 0;       // the row's cells drawn as any other: all, or all but the corner's
  int pair_end_ = 0;  // where characters of two cells must end
  std::array<bool, kScreenColumns> changed_{};
};

// The frame's changed cells drawn over what `shown` says the terminal shows.
void DrawCells(FrameWriter& writer, const ShownRows& shown, const VideoMemory& next,
               const Visible& visible, const RenderStrings& strings) {
  RowDrawer rows(writer, next, strings, visible.columns);
  for (int r = 0; r < visible.rows; ++r) rows.Draw(r, shown.Row(r));
  writer.EndCells();
}

// A scroll of rows `top` to `bottom` by `count` (up when positive).
struct Scroll {
  int top, bottom, count;
};

bool SameRow(const Cell* a, const Cell* b, int columns) { return std::equal(a, a + columns, b); }

// The scrolls worth trying: for each distance, the longest run of rows that the frame
// shows shifted by it from where the terminal shows them now, longest runs first.
std::vector<Scroll> ScrollCandidates(const ShownRows& shown, const VideoMemory& next,
                                     const Visible& visible) {
  struct Found {
    Scroll scroll;
    int gain;
  };
  std::vector<Found> found;
  for (int k = 1 - visible.rows; k < visible.rows; ++k) {
    if (k == 0) continue;
    int best_start = -1, best_length = 0, start = -1, length = 0, gain = 0, best_gain = 0;
    for (int r = std::max(0, -k); r <= std::min(visible.rows, visible.rows - k); ++r) {
      bool match = false;
      if (r < visible.rows && r + k < visible.rows) {
        const Cell* from = shown.Row(r + k);
        match = from != nullptr && SameRow(from, &next.At(0, r), visible.columns);
        if (match) {
          if (length == 0) start = r, gain = 0;
          ++length;
          const Cell* here = shown.Row(r);
          if (here == nullptr || !SameRow(here, &next.At(0, r), visible.columns)) ++gain;
        }
      }
      if (!match) {
        if (gain > best_gain) best_start = start, best_length = length, best_gain = gain;
        length = 0;
      }
    }
    if (best_gain < 2) continue;
    int last = best_start + best_length - 1;
    Scroll scroll = k > 0 ? Scroll{best_start, last + k, k} : Scroll{best_start + k, last, k};
    found.push_back({scroll, best_gain});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.gain > b.gain; });
  // The best few, and for the best two also regions a row or two larger: a row beside the
  // moved ones often differs from its neighbour in a mark or two only.
  constexpr std::size_t kMostTried = 6, kWidened = 2;
  std::vector<Scroll> scrolls;
  for (std::size_t i = 0; i < found.size() && i < kMostTried; ++i) {
    Scroll scroll = found[i].scroll;
    scrolls.push_back(scroll);
    if (i >= kWidened) continue;
    for (int above = 0; above <= 2; ++above) {
      for (int below = 0; below <= 2; ++below) {
        Scroll wider{scroll.top - above, scroll.bottom + below, scroll.count};
        if ((above > 0 || below > 0) && wider.top >= 0 && wider.bottom < visible.rows) {
          scrolls.push_back(wider);
        }
      }
    }
  }
  return scrolls;
}

// What the terminal shows after `scroll`: the rows moved, those that came in unknown.
ShownRows Scrolled(ShownRows rows, const Scroll& scroll) {
  ShownRows after = rows;
  for (int r = scroll.top; r <= scroll.bottom; ++r) {
    int from = r + scroll.count;
    after.source[r] = from >= scroll.top && from <= scroll.bottom ? rows.source[from] : -1;
  }
  return after;
}

// The changed cells, after the scroll that makes them fewest bytes, if any does; `pen`
// goes from the style before them to the one after.
std::string ChangedCells(const VideoMemory& shown, const VideoMemory& next, const Visible& visible,
                         int columns, int terminal_rows, const RenderStrings& strings, Pen& pen) {
  ShownRows rows = Known(shown);
  FrameWriter in_place(strings, columns, terminal_rows, pen);
  DrawCells(in_place, rows, next, visible, strings);
  std::string best = std::move(in_place.out());
  Pen best_pen = in_place.pen();
  if (strings.scroll) {
    for (const Scroll& scroll : ScrollCandidates(rows, next, visible)) {
      // A bottom-right cell left unwritten must not move up into view as if it were.
      bool moves_corner = scroll.count > 0 && scroll.bottom == terminal_rows - 1;
      if (moves_corner && strings.corner == CornerWrite::kLeave) continue;
      FrameWriter writer(strings, columns, terminal_rows, pen);
      // Rows scroll in blank in the present colours; the default ones keep the columns
      // past the 80 of the screen as they were.
      if (columns > visible.columns) writer.SetStyle(CellStyle{});
      writer.out() += strings.scroll(scroll.top, scroll.bottom, scroll.count);
      writer.CursorUnknown();
      DrawCells(writer, Scrolled(rows, scroll), next, visible, strings);
      if (writer.out().size() < best.size()) {
        best = std::move(writer.out());
        best_pen = writer.pen();
      }
    }
  }
  pen = best_pen;
  return best;
}

// The hint to enlarge the terminal in its row below the visible part, cut to the
// terminal's width, and the terminal's bottom-right cell written as `strings.corner` says.
std::string HintRow(const RenderStrings& strings, const Visible& visible, int columns, int rows) {
  std::vector<std::string_view> glyphs;
  std::string_view text =
      strings.hint.empty() ? std::string_view(kTooSmallHint) : std::string_view(strings.hint);
  for (std::size_t at = 0; at < text.size() && glyphs.size() < std::size_t(visible.columns);) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    glyphs.push_back(text.substr(at, end - at));
    at = end;
  }
  std::size_t count = glyphs.size();
  bool corner = strings.corner != CornerWrite::kDirect && visible.rows == rows - 1 &&
                static_cast<int>(count) == columns;
  CellStyle hint;
  hint.reverse = true;
  std::string out = strings.move(visible.rows, 0) + strings.style(hint);
  for (std::size_t i = 0; i + (corner ? 1 : 0) < count; ++i) out += glyphs[i];
  if (corner && strings.corner == CornerWrite::kMarginsOff) {
    out += strings.margins_off;
    out.append(glyphs[count - 1]);
    out += strings.margins_on;
  } else if (corner && strings.corner == CornerWrite::kInsert && count >= 2) {
    out.resize(out.size() - glyphs[count - 2].size());
    out.append(glyphs[count - 1]);
    out += strings.move(visible.rows, static_cast<int>(count) - 2) + strings.insert_before;
    out.append(glyphs[count - 2]);
    out += strings.insert_after;
  }
  return out + strings.style(CellStyle{});
}

}  // namespace

CellStyle StyleOf(std::uint8_t attr, ColourMode mode) {
  int foreground = attr & 0x0F;
  int background = (attr >> 4) & 0x0F;  // bit 7 brightens the background
  CellStyle style;
  switch (mode) {
    case ColourMode::kSixteen:
      style.foreground = kPcToAnsi[foreground & 7] + (foreground & 8);
      style.background = kPcToAnsi[background & 7] + (background & 8);
      break;
    case ColourMode::kEight:
      style.foreground = kPcToAnsi[foreground & 7];
      style.background = kPcToAnsi[background & 7];
      style.bold = (foreground & 8) != 0;
      break;
    case ColourMode::kMonochrome:
      style.reverse = kGreyLevel[background] >= kLightBackground;
      style.bold = (foreground & 8) != 0;
      break;
  }
  return style;
}

std::string JoinedSgr(std::string_view bytes) {
  std::string out;
  std::vector<std::string_view> run;  // the numbers of the sequences not yet written out
  auto flush = [&out, &run] {
    if (run.empty()) return;
    out += "\x1b[";
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (i > 0) out += ';';
      out += run[i].empty() && run.size() > 1 ? "0" : run[i];  // a lone ESC [ m stays short
    }
    out += 'm';
    run.clear();
  };
  while (!bytes.empty()) {
    std::size_t end = 2;
    if (bytes.rfind("\x1b[", 0) == 0) {
      while (end < bytes.size() &&
             ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
        ++end;
      }
      if (end < bytes.size() && bytes[end] == 'm') {
        run.push_back(bytes.substr(2, end - 2));
        bytes.remove_prefix(end + 1);
        continue;
      }
    }
    flush();
    out += bytes.front();
    bytes.remove_prefix(1);
  }
  flush();
  return out;
}

std::string RenderFrame(const VideoMemory* shown, const VideoMemory& next, int columns, int rows,
                        const RenderStrings& strings, Pen* pen) {
  Visible visible = VisiblePart(columns, rows);
  Pen own;
  Pen& style = pen != nullptr ? *pen : own;
  std::string out;
  if (shown != nullptr) {
    out = ChangedCells(*shown, next, visible, columns, rows, strings, style);
  } else {
    out = strings.clear;
    FrameWriter writer(strings, columns, rows, Pen{});  // the clear leaves style and cursor unknown
    DrawCells(writer, Unknown(), next, visible, strings);
    out += writer.out();
    style = writer.pen();
  }
  if (shown == nullptr && visible.hint) {
    out += HintRow(strings, visible, columns, rows);
    style = Pen{true, CellStyle{}, -1, -1};
  }
  return out;
}

}  // namespace korvaxi::platform
