// The box of the files attached so far (F2): each with its number, size, name and the
// directory it came from, the size the message will have, and Del to take one back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "select/file_selector.h"

namespace korvaxi {

/// `text` cut to `width` characters by taking out its middle ("..." in its place), so that
/// its start and its end stay in sight.
std::string ShortenMiddle(std::string_view text, std::size_t width);

/// Lists the files attached so far until Esc or F2; Up, Down, PgUp, PgDn, Home and End move
/// its highlight, the list scrolling with it. Del takes the highlighted file back once
/// confirmed: its part file is deleted at once and the file leaves the message.
void ShowAttachedFiles(SelectContext& context);

}  // namespace korvaxi
