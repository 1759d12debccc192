// The header lines that open an attachment's body part, and the content type they name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "config/type_table.h"
#include "mail/mail_parts.h"

namespace korvaxi {

/// The content type for `name` (blanks at its end left out): the first MIME: line of the
/// table whose extension is the name's, else the system's type for its whole extension,
/// else "application/octet-stream".
std::string ContentTypeOf(std::string_view name, const std::vector<MimeTypeEntry>& mime_types,
                          const TypeTable& system_types = TypeTable());

/// Whether a part of `content_type` names its character set once its bytes prove to be
/// UTF-8 beyond ASCII: a text type that names none itself.
bool TakesCharset(std::string_view content_type);
/// `content_type` that says its text is UTF-8.
std::string WithUtf8Charset(std::string_view content_type);

/// The four header lines of a part of `content_type`, each ended by CR LF, the file
/// announced to the recipient as `announced_name` (UTF-8; a byte that begins no character
/// becomes U+FFFD, a control character or a control of the bidirectional order "_"). A name
/// of printable ASCII without `"`, `\` and `=?` stands between quotes as it is; any other is
/// written as RFC 2047 words in `name=` and as an RFC 2231 value in `filename*=`.
std::string PartHeaderOf(std::string_view content_type, std::string_view announced_name,
                         std::string_view boundary = kBoundary);

/// The same, with the content type chosen by the extension of `listed_name` (code page 437)
/// from the MIME: lines alone.
std::string BuildPartHeader(std::string_view listed_name, std::string_view announced_name,
                            const std::vector<MimeTypeEntry>& mime_types,
                            std::string_view boundary = kBoundary);
/// The same for a file announced under its listed name's code page 437 text (an 8.3 name).
std::string BuildPartHeader(std::string_view name, const std::vector<MimeTypeEntry>& mime_types,
                            std::string_view boundary = kBoundary);

}  // namespace korvaxi
