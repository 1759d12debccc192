// The DOS code that a DOS caller would see for each host error number.
#pragma once

#include "platform/fs/dos_errors.h"

namespace korvaxi::platform {

/// The DOS code for the host error `error` (an errno value); 162 for any the table lacks.
DosCode DosCodeFromErrno(int error);

}  // namespace korvaxi::platform
