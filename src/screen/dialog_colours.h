// The attributes of the dialogs, taken from XP's colour file when it has a usable line.
#pragma once

#include <cstdint>

namespace korvaxi {

struct DialogColours {
  std::uint8_t TextColour = 0x70;       ///< texts inside boxes, unselected list rows
  std::uint8_t FrameColour = 0x70;      ///< frames and the selector's title
  std::uint8_t BarColour = 0x7E;        ///< progress fill, column header, key help
  std::uint8_t HighlightColour = 0x1E;  ///< the selected list row
};

}  // namespace korvaxi
