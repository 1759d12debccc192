// The header lines that open an attachment's body part, and the content type they name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "mail/mail_parts.h"

namespace korvaxi {

/// The content type for `name` from the table; "application/octet-stream" without a match.
std::string ContentTypeOf(std::string_view name, const std::vector<MimeTypeEntry>& mime_types);

/// The four header lines of the part, each ended by CR LF.
std::string BuildPartHeader(std::string_view name, const std::vector<MimeTypeEntry>& mime_types,
                            std::string_view boundary = kBoundary);

}  // namespace korvaxi
