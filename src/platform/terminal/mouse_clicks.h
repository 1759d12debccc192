// Mouse reports turned into what the user meant: clicks on screen cells and the wheel.
#pragma once

#include <chrono>
#include <vector>

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/visible_part.h"

namespace korvaxi::platform {

/// Two presses of the left button on one cell within this time are a double click.
inline constexpr std::chrono::milliseconds kDoubleClickTime{500};
/// Rows the wheel moves the highlight by: as many Up or Down keys.
inline constexpr int kWheelRows = 3;

class MouseClicks {
 public:
  using Clock = std::chrono::steady_clock;

  /// The events of `report`, which came at `now` from a terminal that shows the `part`
  /// of the screen: a press of the left button is a click on its
  /// cell (a second one on the same cell soon after, a double click; a third begins anew),
  /// the wheel three Up or Down keys. Other buttons, moves, releases and cells not shown
  /// (the hint's row below the visible part among them) are nothing.
  std::vector<InputEvent> Take(const MouseReport& report, const ShownPart& part,
                               Clock::time_point now);
  /// The last click no longer begins a double click.
  void Forget() { last_row_ = -1; }

 private:
  Clock::time_point last_{};
  int last_column_ = -1, last_row_ = -1;
};

}  // namespace korvaxi::platform
