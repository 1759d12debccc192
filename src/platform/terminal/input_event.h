// One thing the user did at the keyboard or with the mouse.
#pragma once

#include <cstdint>
#include <string>

namespace korvaxi::platform {

/// A key (its BIOS code: scan code high, character low), a press of the left mouse button
/// on a cell of the 80 x 25 screen (a second press on the same cell soon after is a double
/// click), or text pasted into the terminal, as its bytes came.
struct InputEvent {
  enum class Kind { kKey, kClick, kDoubleClick, kPaste };
  Kind kind = Kind::kKey;
  std::uint16_t key = 0;    ///< kKey
  int row = 0, column = 0;  ///< kClick, kDoubleClick: the screen cell, from 0
  std::string text;         ///< kPaste

  static InputEvent Key(std::uint16_t code) { return {Kind::kKey, code, 0, 0, {}}; }
  bool IsKey(std::uint16_t code) const { return kind == Kind::kKey && key == code; }
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace korvaxi::platform
