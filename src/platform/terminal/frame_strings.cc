/*
 * Turns a terminal's capabilities into the strings and functions a frame is drawn with.
 * `FrameStrings` fills one `RenderStrings`, whose functions go back to `caps` each time they are
 * called, while the fixed strings are copied. Optional functions stay unset where the terminal
 * lacks the means, and `SetCorner` settles last how the bottom-right cell is written.
 */
#include "platform/terminal/frame_strings.h"

#include <string>

namespace korvaxi::platform {
namespace {

// The way the terminal's bottom-right cell can be written, in the order a terminal library
// tries them.
void SetCorner(const TerminalCaps& caps, RenderStrings& strings) {
  // Where the cursor does not wrap at once, the last cell needs no special care and `corner` keeps
  // its default.
  if (!caps.auto_margins || caps.wrap_waits) return;
  if (!caps.margins_off.empty() && !caps.margins_on.empty()) {
    strings.corner = CornerWrite::kMarginsOff;
    strings.margins_off = caps.margins_off;
    strings.margins_on = caps.margins_on;
  } else if (!caps.insert_on.empty() && !caps.insert_off.empty()) {
    strings.corner = CornerWrite::kInsert;
    strings.insert_before = caps.insert_on;
    strings.insert_after = caps.after_insert + caps.insert_off;
  } else if (!caps.insert_one.empty()) {
    strings.corner = CornerWrite::kInsert;
    strings.insert_before = caps.insert_one;
    strings.insert_after = caps.after_insert;
  } else {
    strings.corner = CornerWrite::kLeave;
  }
}

}  // namespace

RenderStrings FrameStrings(const TerminalCaps& caps, ColourMode mode, int screen_rows) {
  RenderStrings strings;
  strings.mode = mode;
  // The reset comes first, as a terminal may clear to the background colour in force.
  strings.clear = caps.reset + caps.clear;
  strings.move = [&caps](int row, int column) { return caps.Move(row, column); };
  strings.move_from = [&caps](int row, int column, int from_row, int from_column) {
    return row == from_row ? caps.MoveInRow(column, from_column) : std::string();
  };
  strings.style = [&caps](const CellStyle& style) {
    std::string out = caps.reset;
    if (style.bold) out += caps.bold;
    if (style.reverse) out += caps.reverse;
    if (style.foreground >= 0) out += caps.foreground[style.foreground];
    if (style.background >= 0) out += caps.background[style.background];
    return JoinedSgr(out);
  };
  // Only what differs, where nothing has to be switched off (that takes the reset).
  strings.restyle = [&caps, style = strings.style](const CellStyle& from, const CellStyle& to) {
    // Bold to plain takes the whole style, while foreground 2 to 4 sends only `foreground[4]`.
    if ((from.bold && !to.bold) || (from.reverse && !to.reverse) ||
        (from.foreground >= 0 && to.foreground < 0) ||
        (from.background >= 0 && to.background < 0)) {
      return style(to);
    }
    std::string out;
    if (to.bold && !from.bold) out += caps.bold;
    if (to.reverse && !from.reverse) out += caps.reverse;
    // With -1 for no colour, no negative index arrives here: such a `to` either returned above or
    // equals `from`.
    if (to.foreground != from.foreground) out += caps.foreground[to.foreground];
    if (to.background != from.background) out += caps.background[to.background];
    return JoinedSgr(out);
  };
  if (!caps.erase_cells.empty()) {
    strings.erase = [&caps](int count) { return caps.EraseChars(count); };
  }
  strings.erase_keeps_background = caps.erase_keeps_background;
  if (!caps.repeat_glyph.empty()) {
    strings.repeat_blank = [&caps](int count) { return caps.RepeatBlank(count); };
  }
  // A trial scroll by one row shows whether the terminal can scroll; if not, `scroll` stays unset.
  if (!caps.ScrollRows(0, 1, 1, screen_rows).empty()) {
    strings.scroll = [&caps, screen_rows](int top, int bottom, int count) {
      return caps.ScrollRows(top, bottom, count, screen_rows);
    };
  }
  SetCorner(caps, strings);
  return strings;
}

}  // namespace korvaxi::platform
