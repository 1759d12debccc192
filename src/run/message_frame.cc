/*
 * Builds the lines that frame the text part and takes their byte counts from those same strings,
 * so a changed wording or boundary changes the LEN constant with it.
 */
#include "run/message_frame.h"

#include "files/file_writer.h"
#include "mail/mail_parts.h"
#include "run/conversion_rules.h"

namespace korvaxi {
namespace {

// The text part is 7-bit ASCII only after the conversion to it.
bool IsAscii(const Settings& settings) { return RulesOf(settings.ConvChar).ascii_text; }

}  // namespace

std::string ClosingLine(std::string_view boundary) {
  std::string line = BoundaryLine(boundary);
  line += kBoundaryDashes;
  line += kLineEnd;
  return line;
}

std::array<std::string, 5> TextPartHeader(const Settings& settings, std::string_view boundary) {
  // The strings carry no line ends; whoever writes or counts them adds these, also for the empty
  // last one.
  return {"This is a multi-part message in MIME format.", BoundaryLine(boundary),
          IsAscii(settings) ? "Content-Type: text/plain; charset=us-ascii"
                            : "Content-Type: text/plain; charset=iso-8859-1",
          IsAscii(settings) ? "Content-Transfer-Encoding: 7bit" : "Content-Transfer-Encoding: 8bit",
          ""};
}

std::size_t TextPartHeaderSize(const Settings& settings, std::string_view boundary) {
  std::size_t size = 0;
  for (const std::string& line : TextPartHeader(settings, boundary))
    size += line.size() + kLineEnd.size();
  return size;
}

std::uint64_t LenConstant(const Settings& settings, std::string_view boundary) {
  // The closing line already includes its CR LF: with the default boundary it is 21 characters
  // plus 2, so 23 bytes.
  return TextPartHeaderSize(settings, boundary) + ClosingLine(boundary).size();
}

}  // namespace korvaxi
