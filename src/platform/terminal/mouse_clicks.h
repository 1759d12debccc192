// Mouse reports turned into what the user meant: clicks on screen cells and the wheel.
#pragma once

#include <chrono>
#include <vector>

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_decoder.h"

namespace korvaxi::platform {

/// Two presses of the left button on one cell within this time are a double click.
inline constexpr std::chrono::milliseconds kDoubleClickTime{500};
/// Rows the wheel moves the highlight by: as many Up or Down keys.
inline constexpr int kWheelRows = 3;

class MouseClicks {
 public:
  using Clock = std::chrono::steady_clock;

  /// The events of `report`, which came at `now` from a terminal whose first row shows the
  /// screen row `view_top`: a press of the left button is a click on its cell (a second
  /// one on the same cell soon after, a double click; a third begins anew), the wheel
  /// three Up or Down keys. Other buttons, moves, releases and cells off the screen are
  /// nothing.
  std::vector<InputEvent> Take(const MouseReport& report, int view_top, Clock::time_point now);
  /// The last click no longer begins a double click.
  void Forget() { last_row_ = -1; }

 private:
  Clock::time_point last_{};
  int last_column_ = -1, last_row_ = -1;
};

}  // namespace korvaxi::platform
