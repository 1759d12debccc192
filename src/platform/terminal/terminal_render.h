// Turning the 80 x 25 cells into terminal output: the colours of a PC attribute in the
// terminal's forms, and the bytes that bring the terminal from one frame to the next.
#pragma once

#include <functional>
#include <string>

#include "platform/terminal/glyph_map.h"
#include "platform/terminal/video_memory.h"

namespace korvaxi::platform {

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

/// The terminal's control strings that a frame needs.
struct RenderStrings {
  ColourMode mode = ColourMode::kSixteen;
  std::function<std::string(int row, int column)> move;  ///< cursor to a 0-based cell
  std::function<std::string(const CellStyle&)> style;    ///< from any state to this style
  std::string clear;                                     ///< whole screen, default colours
  const GlyphMap* glyphs = nullptr;                      ///< the locale's characters; none: UTF-8
  std::string hint;  ///< the hint in the locale's characters; empty: UTF-8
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
/// them after one cursor move. A terminal smaller than 80 x 25 gets the part that fits
/// and, in its last row, the hint to enlarge it.
std::string RenderFrame(const VideoMemory* shown, const VideoMemory& next, int columns, int rows,
                        const RenderStrings& strings);

}  // namespace korvaxi::platform
