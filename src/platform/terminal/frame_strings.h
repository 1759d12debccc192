// The control strings of a frame in the forms of the user's terminal entry.
#pragma once

#include "platform/terminal/terminal_render.h"
#include "platform/terminal/terminfo_caps.h"

namespace korvaxi::platform {

/// The strings that `RenderFrame` draws with on a terminal of `caps` with `screen_rows`
/// rows, in colour form `mode`. They refer to `caps`, which must outlive them.
RenderStrings FrameStrings(const TerminalCaps& caps, ColourMode mode, int screen_rows);

}  // namespace korvaxi::platform
