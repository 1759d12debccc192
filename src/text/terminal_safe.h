// Text for a line on a terminal that must show what it holds and do nothing else: a host
// file name can carry escape sequences that would set the title, move the cursor or paint a
// fake line.
#pragma once

#include <string>
#include <string_view>

namespace korvaxi {

/// `text` with every control character (C0, DEL and C1, also when written in UTF-8) and
/// every byte that is not part of valid UTF-8 written as `\xNN` per byte; all else, the
/// backslash included, as it is.
std::string TerminalSafe(std::string_view text);

}  // namespace korvaxi
