// The dialog colours from the first "Dialog=" line of XP's colour file.
#pragma once

#include <string_view>

#include "files/file_services.h"
#include "screen/dialog_colours.h"

namespace korvaxi {

/// XP's colour file, in the program's directory.
inline constexpr std::string_view kColourFile = "XPOINT.COL";

/// Reads the first "Dialog=" line of XPOINT.COL beside the program into `colours`; without
/// a usable line the defaults stay.
void ReadColours(FileServices& files, DialogColours& colours);

}  // namespace korvaxi
