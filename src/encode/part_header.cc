// The header lines that open an attachment's body part.
#include "encode/part_header.h"

#include <string>
#include <string_view>

#include "text/text_helpers.h"

namespace korvaxi {
namespace {

constexpr std::string_view kDefaultContentType = "application/octet-stream";

// A quote or backslash would end or bend the quoted string and a control character would
// split the header line, so neither may reach the header as it is.
std::string HeaderSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  for (char ch : text) {
    auto byte = static_cast<std::uint8_t>(ch);
    if (ch == '"' || ch == '\\') {
      safe += '\\';
      safe += ch;
    } else if (byte < 0x20 || byte == 0x7F) {
      safe += '_';
    } else {
      safe += ch;
    }
  }
  return safe;
}

}  // namespace

std::string ContentTypeOf(std::string_view name, const std::vector<MimeTypeEntry>& mime_types) {
  std::string key = ExtensionPart(UpperText(name));
  for (const MimeTypeEntry& entry : mime_types) {
    if (entry.Extension.view() == key) return entry.ContentType.str();
  }
  return std::string(kDefaultContentType);
}

std::string BuildPartHeader(std::string_view name, const std::vector<MimeTypeEntry>& mime_types,
                            std::string_view boundary) {
  std::string safe_name = HeaderSafe(name);
  std::string header;
  header += "--";
  header += boundary;
  header += "\r\nContent-Type: ";
  header += HeaderSafe(ContentTypeOf(name, mime_types));
  header += "; name=\"" + safe_name + "\"\r\n";
  header += "Content-Transfer-Encoding: base64\r\n";
  header += "Content-Disposition: attachment; filename=\"" + safe_name + "\"\r\n";
  return header;
}

}  // namespace korvaxi
