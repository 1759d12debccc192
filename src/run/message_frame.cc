#include "run/message_frame.h"

#include "mail/mail_parts.h"

namespace korvaxi {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsYes(const Settings& settings) { return settings.ConvChar.view() == "YES"; }

}  // namespace

std::string BoundaryLine() { return "--" + std::string(kBoundary); }

std::string ClosingLine() { return BoundaryLine() + "--" + std::string(kLineEnd); }

std::array<std::string, 5> TextPartHeader(const Settings& settings) {
  return {"This is a multi-part message in MIME format.", BoundaryLine(),
          IsYes(settings) ? "Content-Type: text/plain; charset=us-ascii"
                          : "Content-Type: text/plain; charset=iso-8859-1",
          IsYes(settings) ? "Content-Transfer-Encoding: 7bit" : "Content-Transfer-Encoding: 8bit",
          ""};
}

std::size_t TextPartHeaderSize(const Settings& settings) {
  std::size_t size = 0;
  for (const std::string& line : TextPartHeader(settings)) size += line.size() + kLineEnd.size();
  return size;
}

std::uint64_t LenConstant(const Settings& settings) {
  return TextPartHeaderSize(settings) + ClosingLine().size();
}

}  // namespace korvaxi
