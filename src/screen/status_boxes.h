// The standard boxes: the busy box with its progress track and the error box.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/dialog_colours.h"
#include "screen/error_codes.h"

namespace korvaxi {

struct Screen;

/// Opens the 44 x 7 box that the busy and notice texts stand in, as the new top window.
void OpenStatusBox(Screen& screen, const DialogColours& colours);

/// Opens the busy box with `title` and its empty progress track; it stays the top window.
void ShowBusy(Screen& screen, const DialogColours& colours, std::string_view title);
/// Fills the busy box's track in proportion `done` / `total`.
void ShowProgress(Screen& screen, const DialogColours& colours, std::uint64_t done,
                  std::uint64_t total);
/// Shows the message of `error_code`, waits for a key and closes its box.
void ShowError(Screen& screen, const DialogColours& colours, ErrorCode error_code);

}  // namespace korvaxi
