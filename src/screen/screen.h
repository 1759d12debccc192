// The text screen: windows and boxes that give back what they covered, keys, cursor and
// break handling, and the standard busy and error boxes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/terminal/exit_chain.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video_memory.h"
#include "screen/dialog_colours.h"
#include "screen/error_codes.h"

namespace korvaxi {

/// One open window and the screen cells it covered when it was opened.
struct ScreenWindow {
  int X = 0, Y = 0, Width = 0, Height = 0;
  std::vector<platform::Cell> Cells;  ///< only the covered cells that lie on the screen
};

/// The screen of one run: the cells, the window chain (root first) and the terminal.
struct Screen {
  explicit Screen(platform::Terminal& terminal_in) : terminal(terminal_in) {
    chain.push_back(ScreenWindow{0, 0, platform::kScreenColumns, platform::kScreenRows, {}});
  }

  platform::Terminal& terminal;
  platform::VideoMemory video{};
  std::vector<ScreenWindow> chain;  ///< chain[0] is RootWindow, back() is TopWindow

  const ScreenWindow& TopWindow() const { return chain.back(); }
  bool BoxesOpen() const { return chain.size() > 1; }
  /// Hands the cells to the terminal; every write and box change does so.
  void Update(platform::UpdateReason reason) { terminal.Update(video, BoxesOpen(), reason); }
};

/// Frame characters of one style: horizontal, top-left, top-right, bottom-left, bottom-right,
/// vertical.
extern const std::uint8_t FrameStyles[3][6];

/// Chooses the video memory's form (colour or monochrome) and guards the break keys.
void InitScreen(Screen& screen, platform::ExitChain& exits);
/// Writes `text` at `column`, `row` of the top window, cut at the screen's right edge.
void WriteAt(Screen& screen, int column, int row, std::uint8_t attr, std::string_view text);
/// Opens a window at an absolute position; it saves the screen cells it covers.
void OpenWindow(Screen& screen, int x, int y, int width, int height);
/// Closes the top window and gives back the cells it covered; nothing with only the root.
void CloseWindow(Screen& screen);
/// Draws a frame of `style` (0 to 2) in the top window and clears its inside.
void DrawFrame(Screen& screen, int x, int y, int width, int height, std::uint8_t attr, int style);
/// Draws the shade cells right of and below the box at `x`, `y` of the top window.
void DrawShadow(Screen& screen, int x, int y, int width, int height);
/// Opens a framed, shadowed box in the middle of the screen as the new top window.
void CenteredBox(Screen& screen, int width, int height, std::uint8_t attr, int style);

/// One keystroke in the three forms the dialogs use.
struct KeyPress {
  std::uint8_t Char = 0;
  std::uint8_t UpperChar = 0;
  std::uint16_t Code = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

/// The codes of the keys the dialogs look for.
inline constexpr std::uint16_t kKeyEnter = 0x1C0D;
inline constexpr std::uint16_t kKeyEsc = 0x011B;
inline constexpr std::uint16_t kKeyUp = 0x4800;
inline constexpr std::uint16_t kKeyDown = 0x5000;
inline constexpr std::uint16_t kKeyPgUp = 0x4900;
inline constexpr std::uint16_t kKeyPgDn = 0x5100;
inline constexpr std::uint16_t kKeyHome = 0x4700;
inline constexpr std::uint16_t kKeyEnd = 0x4F00;
/// The scan codes of a mouse click and a double click; the character is the screen row.
inline constexpr std::uint8_t kMouseClickScan = platform::kMouseClickScan;
inline constexpr std::uint8_t kMouseDoubleClickScan = platform::kMouseDoubleClickScan;

/// The three forms of a BIOS key code.
KeyPress MakeKeyPress(std::uint16_t bios_code);
/// Shows the screen and waits for one key; Esc at the end of input.
KeyPress GetKey(Screen& screen);
/// Hides the cursor and registers its restoration in the exit chain.
void HideCursor(Screen& screen, platform::ExitChain& exits);
/// Makes the break keys without effect and registers their restoration in the exit chain.
void InstallBreakHandlers(Screen& screen, platform::ExitChain& exits);

/// Opens the busy box with `title` and its empty progress track; it stays the top window.
void ShowBusy(Screen& screen, const DialogColours& colours, std::string_view title);
/// Fills the busy box's track in proportion `done` / `total`.
void ShowProgress(Screen& screen, const DialogColours& colours, std::uint64_t done,
                  std::uint64_t total);
/// Shows the message of `error_code`, waits for a key and closes its box.
void ShowError(Screen& screen, const DialogColours& colours, ErrorCode error_code);

}  // namespace korvaxi
