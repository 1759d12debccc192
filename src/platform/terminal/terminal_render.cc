#include "platform/terminal/terminal_render.h"

#include <algorithm>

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
  rows = std::max(rows, 0);
  if (columns >= kScreenColumns && rows >= kScreenRows) {
    return {kScreenColumns, kScreenRows, false};
  }
  int shown_rows = std::min(kScreenRows, rows - 1);
  return {std::min(columns, kScreenColumns), std::max(shown_rows, 0), rows > 0};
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

std::string RenderFrame(const VideoMemory* shown, const VideoMemory& next, int columns, int rows,
                        const RenderStrings& strings) {
  Visible visible = VisiblePart(columns, rows);
  std::string out;
  if (shown == nullptr) out += strings.clear;
  bool have_style = false;
  CellStyle current;
  bool in_line_drawing = false;  // the terminal's line-drawing set is selected
  for (int r = 0; r < visible.rows; ++r) {
    int at_column = -1;  // where the cursor stands in this row after the last glyph
    for (int c = 0; c < visible.columns; ++c) {
      const Cell& cell = next.At(c, r);
      if (shown != nullptr && shown->At(c, r) == cell) continue;
      if (at_column != c) out += strings.move(r, c);
      CellStyle style = StyleOf(cell.attr, strings.mode);
      if (!have_style || style != current) {
        // Leaving the line-drawing set first: some terminals' attribute reset leaves it.
        if (strings.glyphs != nullptr) strings.glyphs->EndCells(out, in_line_drawing);
        out += strings.style(style);
        current = style;
        have_style = true;
      }
      if (strings.glyphs != nullptr) {
        strings.glyphs->AppendCell(out, cell.ch, in_line_drawing);
      } else {
        AppendUtf8(out, Cp437ToUnicode(cell.ch));
      }
      at_column = c + 1;
    }
  }
  if (strings.glyphs != nullptr) strings.glyphs->EndCells(out, in_line_drawing);
  if (shown == nullptr && visible.hint) {
    out += strings.move(visible.rows, 0);
    CellStyle hint;
    hint.reverse = true;
    out += strings.style(hint);
    std::string cut;  // the hint cut to the terminal's width, by glyphs
    int glyphs = 0;
    const char* text = strings.hint.empty() ? kTooSmallHint : strings.hint.c_str();
    for (const char* p = text; *p != 0; ++p) {
      bool starts_glyph = (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
      if (starts_glyph && glyphs++ == visible.columns) break;
      cut += *p;
    }
    out += cut;
    out += strings.style(CellStyle{});
  }
  return out;
}

}  // namespace korvaxi::platform
