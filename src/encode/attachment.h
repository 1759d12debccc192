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
  std::uint16_t AttachmentCount;          ///< number of this attachment, from 1
  std::string_view Boundary = kBoundary;  ///< the boundary of the message the part joins
};

/// The part file's path: TempDir, a backslash, KVXMA<n>.TMP.
std::string PartFilePath(std::string_view temp_dir, std::uint16_t attachment_count);

/// Encodes `chosen` into its part file under a busy box; returns kFileUnreadable when the
/// file cannot be read, kPartNotCreated when the part file cannot be written, else kNone.
ErrorCode EncodeAttachment(EncodeContext& context, const ChosenFile& chosen);

}  // namespace korvaxi
