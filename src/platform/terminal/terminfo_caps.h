// The control strings and key strings of the user's terminal, from its terminfo entry.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace korvaxi::platform {

/// Rows and columns addressed by the precomputed cursor moves (the screen and a hint row).
inline constexpr int kMoveRows = 26;
inline constexpr int kMoveColumns = 80;

/// The terminal's entry as the terminfo library holds it, kept for `tputs`.
struct TerminfoEntry;

struct TerminalCaps {
  std::string enter_full_screen, leave_full_screen;    ///< smcup, rmcup
  std::string keypad_on, keypad_off;                   ///< smkx, rmkx
  std::string hide_cursor, show_cursor;                ///< civis, cnorm
  std::string reset, bold, reverse, clear;             ///< sgr0, bold, rev, clear
  std::array<std::string, 16> foreground, background;  ///< setaf, setab of 0..15
  std::vector<std::string> moves;                      ///< cup of row * kMoveColumns + column
  std::string line_drawing, enter_line_drawing;        ///< acsc, smacs
  std::string exit_line_drawing, enable_line_drawing;  ///< rmacs, enacs
  std::string mouse_on, mouse_off;                     ///< SGR mouse reports, where known
  std::string paste_on, paste_off;                     ///< bracketed paste, where known
  int colours = 0;                                     ///< -1 or 0: none
  bool known = false;                   ///< $TERM names an entry of the terminfo database
  bool addressable = false;             ///< the entry can put the cursor on any cell (cup)
  std::vector<TerminalKeyString> keys;  ///< the terminal's key strings
  // Shorter forms for a frame, as the entry gives them (with parameters), empty where it
  // has none.
  std::string scroll_region;                 ///< csr
  std::string scroll_up, scroll_down;        ///< ind, ri: one row, at the region's edge
  std::string scroll_up_by, scroll_down_by;  ///< indn, rin
  std::string delete_row, insert_row;        ///< dl1, il1
  std::string delete_rows, insert_rows;      ///< dl, il
  std::string to_column;                     ///< hpa
  std::string right_by;                      ///< cuf
  std::string left_one;                      ///< cub1
  std::string to_row_start;                  ///< cr
  std::string erase_cells;                   ///< ech
  std::string repeat_glyph;                  ///< rep
  bool erase_keeps_background = false;       ///< bce
  // The bottom-right cell: on a terminal with automatic margins (am) that wraps at once
  // after the last column (no xenl), writing it scrolls the screen.
  bool auto_margins = false;             ///< am
  bool wrap_waits = false;               ///< xenl
  std::string margins_off, margins_on;   ///< rmam, smam
  std::string insert_on, insert_off;     ///< smir, rmir
  std::string insert_one, after_insert;  ///< ich of 1 (else ich1), ip
  std::shared_ptr<TerminfoEntry> entry;  ///< none without an entry

  const std::string& Move(int row, int column) const { return moves[row * kMoveColumns + column]; }

  /// The shortest way the entry has from one cell to another in the same row; empty when
  /// it has none but the move.
  std::string MoveInRow(int column, int from_column) const;
  /// `count` cells from the cursor erased; empty without ech.
  std::string EraseChars(int count) const;
  /// A blank written `count` times; empty without rep.
  std::string RepeatBlank(int count) const;
  /// Rows `top` to `bottom` of a terminal of `screen_rows` moved up by `count` rows (down
  /// when negative), by a scroll region or by deleting and inserting lines, whichever is
  /// shorter; empty when the terminal has neither.
  std::string ScrollRows(int top, int bottom, int count, int screen_rows) const;
};

/// Reads the entry of $TERM for the terminal on `fd`; without one, the ANSI forms that
/// nearly every terminal understands (and 8 colours); an entry without cursor addressing
/// gets the ANSI forms without colours. `known` and `addressable` tell whether the
/// terminal can show the screen at all.
TerminalCaps LoadTerminalCaps(int fd);

}  // namespace korvaxi::platform
