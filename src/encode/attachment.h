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
  const DialogColours& colours;
  const Settings& settings;
  std::string part_file;                  ///< the part file to write, named by the run
  std::string_view boundary = kBoundary;  ///< the boundary of the message the part joins
};

/// Encodes `chosen` into its part file under a busy box; returns kFileUnreadable when the
/// file cannot be read, kPartNotCreated when the part file cannot be written, else kNone.
ErrorCode EncodeAttachment(EncodeContext& context, const ChosenFile& chosen);

}  // namespace korvaxi
