// The DOS code that a DOS caller would see for each host error number, and the host's own
// words for the error a code carries.
#pragma once

#include <string>

#include "platform/fs/dos_errors.h"

namespace korvaxi::platform {

/// The DOS code for the host error `error` (an errno value), which it carries beside; 162
/// for any the table lacks.
DosCode DosCodeFromErrno(int error);

/// The host's own words for the error that `code` carries beside its DOS number ("No space
/// left on device"); empty when it carries none.
std::string HostErrorText(DosCode code);

}  // namespace korvaxi::platform
