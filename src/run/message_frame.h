// The lines the run writes around the message text: the text part's header before it, the
// boundary lines between the parts and the closing line at the end, and what they add to the
// length that LEN counts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/settings.h"
#include "mail/mail_parts.h"

namespace korvaxi {

/// The line that ends the message, "--Next_Part_KORVAXI--", with its CR LF.
std::string ClosingLine(std::string_view boundary = kBoundary);

/// The text part's header, written after the header's empty line when the message was not
/// multipart yet: preamble, boundary, content type, transfer encoding, empty line.
std::array<std::string, 5> TextPartHeader(const Settings& settings,
                                          std::string_view boundary = kBoundary);

/// Bytes that the text part's header adds after the header's empty line, CR LF included.
std::size_t TextPartHeaderSize(const Settings& settings, std::string_view boundary = kBoundary);

/// Whether a header line is one that the true LEN line replaces when the header is written
/// with it.
inline bool IsLenLine(std::string_view start) { return BeginsWith(start, "LEN"); }

/// What LEN counts beyond the joined body for a message that was not multipart: the text
/// part's header and the closing line.
std::uint64_t LenConstant(const Settings& settings, std::string_view boundary = kBoundary);

}  // namespace korvaxi
