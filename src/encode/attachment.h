// Attachments: the MIME part header of a chosen file and its base64 part file.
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

/// The content type for `name` from the table; "application/octet-stream" without a match.
std::string ContentTypeOf(std::string_view name, const std::vector<MimeTypeEntry>& mime_types);

/// The four header lines of the part, each ended by CR LF.
std::string BuildPartHeader(std::string_view name, const std::vector<MimeTypeEntry>& mime_types,
                            std::string_view boundary = kBoundary);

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
