// Attachments: a chosen file encoded into its base64 part file (its part header is built in
// part_header.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "files/file_services.h"
#include "mail/mail_parts.h"
#include "screen/screen.h"

namespace korvaxi {

/// What one attachment needs from the run.
struct EncodeContext {
  FileServices& files;
  Screen& screen;
  platform::BusyKeys& keys;  ///< Esc while the file is read gives it up; the rest is dropped
  const DialogColours& colours;
  const Settings& settings;
  std::string part_file;                  ///< the part file to write, named by the run
  std::string_view boundary = kBoundary;  ///< the boundary of the message the part joins
  /// Set by the encoder when the part file could not be written: the code of that failure.
  DosCode part_file_code = platform::kOk;
};

/// How the encoding of one chosen file ended.
enum class EncodeResult {
  kAttached,        ///< its part file is complete
  kCancelled,       ///< the user gave the file up with Esc
  kUnreadable,      ///< it could not be opened or read
  kChanged,         ///< it changed while it was read (size, a time of change, or an early end)
  kPartNotCreated,  ///< its part file could not be written
};

/// The error code the box shows after `result`; kNone after an attached or cancelled file.
ErrorCode ErrorOf(EncodeResult result);

/// Encodes `chosen` into its part file under a busy box. The file is read as far as the size
/// it has when it is opened; Esc while it is read gives it up, and every other input typed
/// until the box closes is dropped. A part file that is not complete is removed.
EncodeResult EncodeAttachment(EncodeContext& context, const ChosenFile& chosen);

}  // namespace korvaxi
