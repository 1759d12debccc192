// Windows and boxes in the video memory: each window saves the cells it covers and gives
// them back when it closes; frames, shades and text written into the top window.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/terminal/exit_chain.h"
#include "platform/terminal/glyph_map.h"  // NameCells, the cells of a name that WriteCellsAt writes

namespace korvaxi {

struct Screen;

/// Guards the break keys for the run and has the exit chain give them back; the terminal
/// chose the video memory's form (colour or monochrome) when it was made.
void InitScreen(Screen& screen, platform::ExitChain& exits);
/// Writes `text` at `column`, `row` of the top window, cut at the screen's right edge.
void WriteAt(Screen& screen, int column, int row, std::uint8_t attr, std::string_view text);
/// Writes `cells` (their attributes too) as `WriteAt` writes text: a name whose characters
/// code page 437 lacks, on a terminal that shows them (`platform::NameCells`).
void WriteCellsAt(Screen& screen, int column, int row, const std::vector<platform::Cell>& cells);
/// Opens a window at an absolute position; it saves the screen cells it covers.
void OpenWindow(Screen& screen, int x, int y, int width, int height);
/// Closes the top window and gives back the cells it covered; nothing with only the root.
void CloseWindow(Screen& screen);
/// Draws a single-line frame, the one of every box, in the top window and clears its inside.
void DrawFrame(Screen& screen, int x, int y, int width, int height, std::uint8_t attr);
/// Draws the shade cells right of and below the box at `x`, `y` of the top window.
void DrawShadow(Screen& screen, int x, int y, int width, int height);
/// Opens a framed, shadowed box in the middle of the screen as the new top window.
void CenteredBox(Screen& screen, int width, int height, std::uint8_t attr);

}  // namespace korvaxi
