// The text screen of one run. This header brings the whole screen: the windows and boxes
// that give back what they covered (windows.h), keys, cursor and break handling
// (keyboard.h), and the standard busy and error boxes (status_boxes.h).
#pragma once

#include <vector>

#include "platform/terminal/terminal.h"
#include "platform/terminal/video_memory.h"
#include "screen/dialog_colours.h"
#include "screen/error_codes.h"
#include "screen/keyboard.h"
#include "screen/status_boxes.h"
#include "screen/windows.h"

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
  /// The program's cursor on the 80 x 25 screen: the dialogs put it where they want it
  /// (the selector on its highlighted row).
  int cursor_column = 0, cursor_row = 0;

  const ScreenWindow& TopWindow() const { return chain.back(); }
  bool BoxesOpen() const { return chain.size() > 1; }
  void SetCursor(int column, int row) {
    cursor_column = column;
    cursor_row = row;
  }
  /// The rows a terminal too low for the screen keeps in view: the top box where it asks
  /// or shows something over the page (the cursor's row with it where both fit: the
  /// highlight that the search box moves), else the cursor's row.
  platform::FocusRows Focus() const;
  /// Hands the cells to the terminal; every write and box change does so.
  void Update(platform::UpdateReason reason) {
    terminal.Update(video, BoxesOpen(), Focus(), reason);
  }
};

}  // namespace korvaxi
