// The header lines that open an attachment's body part.
#include "encode/part_header.h"

#include <string>
#include <string_view>

#include "encode/base64.h"
#include "files/paths.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/text_helpers.h"
#include "text/utf8_text.h"

namespace korvaxi {
namespace {

constexpr std::string_view kDefaultContentType = "application/octet-stream";
// The most UTF-8 bytes one encoded word of the name carries: 60 base64 characters, so a
// word stays well inside a line.
constexpr std::size_t kWordBytes = 45;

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

// The name as valid UTF-8 that only shows what it says: a byte that begins no character
// becomes U+FFFD, and a control character (which would split a header line, or reach a
// terminal as it is) or a control of the bidirectional order (which makes
// "invoice<U+202E>fdp.exe" read as a PDF) becomes "_".
std::string RecipientName(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string name;
  name.reserve(bytes.size());
  while (!bytes.empty()) {
    Utf8Char ch = DecodeUtf8(bytes);
    if (ch.length == 0) {
      name += kReplacement;
      ch.length = 1;
    } else if (IsControlCharacter(ch.code) || IsBidiControl(ch.code)) {
      name += '_';
    } else {
      name += bytes.substr(0, ch.length);
    }
    bytes.remove_prefix(ch.length);
  }
  return name;
}

// A name that every reader takes as it stands between quotes: printable ASCII without a
// quote or a backslash, and without "=?", which readers would decode as an encoded word.
bool IsPlainName(std::string_view name) {
  for (char ch : name) {
    if (ch < 0x20 || ch > 0x7E || ch == '"' || ch == '\\') return false;
  }
  return name.find("=?") == std::string_view::npos;
}

// The name as encoded words "=?UTF-8?B?...?=" of whole characters, at most kWordBytes each,
// joined by one space.
std::string EncodedWords(std::string_view text) {
  std::string words;
  char base64[kLineChars];
  while (!text.empty()) {
    std::size_t size = 0;
    while (size < text.size()) {
      std::size_t length = Utf8CharLength(text.substr(size));
      if (length == 0) length = 1;  // not reached: the text is valid UTF-8
      if (size + length > kWordBytes) break;
      size += length;
    }
    if (!words.empty()) words += ' ';
    words += "=?UTF-8?B?";
    words.append(base64,
                 EncodeLine(reinterpret_cast<const std::uint8_t*>(text.data()), size, base64));
    words += "?=";
    text.remove_prefix(size);
  }
  return words;
}

bool IsAttrChar(char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  return std::string_view("!#$&+-.^_`|~").find(ch) != std::string_view::npos;
}

// The value of an extended parameter: the charset, no language, then every byte that is not
// an attribute character as %XX.
std::string ExtendedValue(std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string value = "UTF-8''";
  for (char ch : text) {
    if (IsAttrChar(ch)) {
      value += ch;
    } else {
      auto byte = static_cast<std::uint8_t>(ch);
      value += '%';
      value += kHex[byte >> 4];
      value += kHex[byte & 0x0F];
    }
  }
  return value;
}

}  // namespace

std::string ContentTypeOf(std::string_view name, const std::vector<MimeTypeEntry>& mime_types,
                          const TypeTable& system_types) {
  // Blanks at the end of a name are no part of its extension.
  name = name.substr(0, name.find_last_not_of(' ') + 1);
  std::string key = ExtensionPart(UpperText(name));
  for (const MimeTypeEntry& entry : mime_types) {
    if (entry.Extension.view() == key) return entry.ContentType.str();
  }
  if (std::string_view type = system_types.Find(key); !type.empty()) return std::string(type);
  return std::string(kDefaultContentType);
}

bool TakesCharset(std::string_view content_type) {
  std::string lower = LowerAsciiText(content_type);
  return lower.starts_with("text/") && lower.find("charset=") == std::string::npos;
}

std::string WithUtf8Charset(std::string_view content_type) {
  return std::string(content_type) + "; charset=utf-8";
}

std::string BuildPartHeader(std::string_view listed_name, std::string_view announced_name,
                            const std::vector<MimeTypeEntry>& mime_types,
                            std::string_view boundary) {
  return PartHeaderOf(ContentTypeOf(listed_name, mime_types), announced_name, boundary);
}

std::string PartHeaderOf(std::string_view content_type, std::string_view announced_name,
                         std::string_view boundary) {
  std::string text = RecipientName(announced_name);
  // A plain name is written as it is; any other as encoded words for the content type's
  // name and as an extended parameter for the disposition's file name, each on one line:
  // folded or continued, several readers lose the name.
  bool plain = IsPlainName(text);
  std::string header;
  header += BoundaryLine(boundary);
  header += "\r\nContent-Type: ";
  header += HeaderSafe(content_type);
  header += "; name=\"" + (plain ? text : EncodedWords(text)) + "\"\r\n";
  header += "Content-Transfer-Encoding: base64\r\n";
  header += "Content-Disposition: attachment; ";
  header += plain ? "filename=\"" + text + "\"" : "filename*=" + ExtendedValue(text);
  header += "\r\n";
  return header;
}

std::string BuildPartHeader(std::string_view name, const std::vector<MimeTypeEntry>& mime_types,
                            std::string_view boundary) {
  return BuildPartHeader(name, Cp437TextToUtf8(name), mime_types, boundary);
}

}  // namespace korvaxi
