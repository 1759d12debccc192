// Turning the 80 x 25 cells into terminal output: the colours of a PC attribute in the
// terminal's forms, and the bytes that bring the terminal from one frame to the next.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/terminal/glyph_map.h"
#include "platform/terminal/video_memory.h"

namespace korvaxi::platform {

/// How the terminal's bottom-right cell is written. Where writing it would scroll the
/// terminal (automatic margins that wrap at once after the last column): with the margins
/// switched off around it, or one cell to its left with that cell's character then
/// inserted before it, or not at all, as a terminal library does.
enum class CornerWrite { kDirect, kMarginsOff, kInsert, kLeave };

/// What the terminal can show: 16 colours, 8 colours, or none (the monochrome form).
enum class ColourMode { kMonochrome, kEight, kSixteen };

/// How one attribute looks on the terminal; colours are ANSI numbers, -1 for none.
struct CellStyle {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

/// The look of a PC text attribute (bit 7 a bright background) in `mode`. The monochrome
/// form shows a light background (as grey-scale) in reverse video, the intensity bit bright.
CellStyle StyleOf(std::uint8_t attr, ColourMode mode);

/// The terminal's control strings that a frame needs. The members after `hint` are what
/// some terminals can do besides; each is left empty where the terminal cannot, and the
/// frame is then drawn without it.
struct RenderStrings {
  ColourMode mode = ColourMode::kSixteen;
  std::function<std::string(int row, int column)> move;  ///< cursor to a 0-based cell
  std::function<std::string(const CellStyle&)> style;    ///< from any state to this style
  std::string clear;                                     ///< whole screen, default colours
  const GlyphMap* glyphs = nullptr;                      ///< the locale's characters; none: UTF-8
  std::string hint;  ///< the hint in the locale's characters; empty: UTF-8

  /// The cursor from the cell (from_row, from_column) to (row, column), shorter than `move`.
  std::function<std::string(int row, int column, int from_row, int from_column)> move_from;
  /// From the style `from` (the terminal's present one) to `to`, shorter than `style`.
  std::function<std::string(const CellStyle& from, const CellStyle& to)> restyle;
  /// `count` cells from the cursor made blank, the cursor staying where it is (ech).
  std::function<std::string(int count)> erase;
  /// Whether erased cells take the present background colour (bce); without it they
  /// take the default one.
  bool erase_keeps_background = false;
  /// A blank written `count` times (rep), the cursor moving on as over written blanks.
  std::function<std::string(int count)> repeat_blank;
  /// Rows `top` to `bottom` moved up by `count` rows (down when negative), whole rows of
  /// the terminal, the rows that come in blank in the terminal's present colours; the rows
  /// outside stay as they are, the cursor is left anywhere.
  std::function<std::string(int top, int bottom, int count)> scroll;
  CornerWrite corner = CornerWrite::kDirect;
  std::string margins_off, margins_on;  ///< for kMarginsOff
  /// For kInsert: the bytes before the character inserted (insert mode on, or a blank
  /// inserted) and after it (insert mode off, padding).
  std::string insert_before, insert_after;
};

/// `bytes` with each row of back-to-back video attribute sequences (ESC [ n ; ... m) made
/// one sequence of all their numbers; everything else as it stands.
std::string JoinedSgr(std::string_view bytes);

/// The terminal's present style and cursor, where they are known.
struct Pen {
  bool known = false;
  CellStyle style;
  int row = -1, column = -1;  ///< -1: the cursor is not known
};

/// The line shown below the visible part when the terminal is smaller than 80 x 25.
inline constexpr const char* kTooSmallHint =
    "Bitte das Terminal auf 80 x 25 vergr\xC3\xB6\xC3\x9F"
    "ern / Please enlarge to 80 x 25";
/// The same in code page 437, for the other character sets.
inline constexpr const char* kTooSmallHintCp437 =
    "Bitte das Terminal auf 80 x 25 vergr\x94\xE1"
    "ern / Please enlarge to 80 x 25";

/// The bytes that turn a terminal of `columns` x `rows` showing `shown` (nullptr: unknown,
/// so cleared and drawn in full) into one showing `next`: changed cells only, each run of
/// them after one cursor move, rows that moved shifted by a scroll where that is shorter,
/// runs of blanks erased or repeated where the terminal can. A terminal smaller than
/// 80 x 25 gets the part that fits and, in its last row, the hint to enlarge it.
/// `pen`, where given, is the terminal's style and cursor before the frame, and after it
/// on return.
std::string RenderFrame(const VideoMemory* shown, const VideoMemory& next, int columns, int rows,
                        const RenderStrings& strings, Pen* pen = nullptr);

}  // namespace korvaxi::platform
