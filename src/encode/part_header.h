// The header lines that open an attachment's body part, and the content type they name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "mail/mail_parts.h"

namespace korvaxi {

/// The content type for `name` (blanks at its end left out) from the table;
/// "application/octet-stream" without a match.
std::string ContentTypeOf(std::string_view name, const std::vector<MimeTypeEntry>& mime_types);

/// The four header lines of the part, each ended by CR LF: the content type chosen by the
/// extension of `listed_name` (code page 437), the file announced to the recipient as
/// `announced_name` (UTF-8; a byte that begins no character becomes U+FFFD, a control
/// character or a control of the bidirectional order "_"). A name of printable ASCII without
/// `"`, `\` and `=?` stands between quotes as it is; any other is written as RFC 2047 words
/// in `name=` and as an RFC 2231 value in `filename*=`.
std::string BuildPartHeader(std::string_view listed_name, std::string_view announced_name,
                            const std::vector<MimeTypeEntry>& mime_types,
                            std::string_view boundary = kBoundary);
/// The same for a file announced under its listed name's code page 437 text (an 8.3 name).
std::string BuildPartHeader(std::string_view name, const std::vector<MimeTypeEntry>& mime_types,
                            std::string_view boundary = kBoundary);

}  // namespace korvaxi
