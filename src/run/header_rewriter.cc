#include "run/header_rewriter.h"

#include <algorithm>
#include <cstdint>

#include "mail/mail_parts.h"
#include "platform/fs/fingerprint.h"
#include "run/console.h"
#include "run/conversion_rules.h"
#include "run/line_stream.h"
#include "run/message_frame.h"
#include "text/ascii.h"
#include "text/text_helpers.h"

namespace korvaxi {

namespace {

// XP's own charset line for the text: ISO-8859-1 after the conversion to it, or as declared
// where the text is copied under NO.
bool WritesIso1Line(const Settings& settings, const RunState& state) {
  Iso1Line line = RulesOf(settings.ConvChar).iso1_line;
  return line == Iso1Line::kAlways ||
         (line == Iso1Line::kWhenDeclared && state.Header.DeclaredIso1);
}

bool Dropped(std::string_view line, bool whole, const Settings& settings) {
  if (UpperText(line.substr(0, 6)) == "U-MIME") return true;
  if (BeginsWith(line, "U-Content-Type:") || BeginsWith(line, "X-XP-Boundary:") ||
      BeginsWith(line, "CHARSET:")) {
    return true;
  }
  if (whole && !settings.DelHeader.empty() && line == settings.DelHeader.view()) return true;
  // An "X-Charset: ISO-8859-1" line stays only where the text is copied under NO.
  return BeginsWith(line, "X-Charset: ISO-8859-1") &&
         !RulesOf(settings.ConvChar).keeps_x_charset_line;
}

// A usable boundary makes the message multipart; a later one replaces an earlier one.
void TakeBoundary(std::string boundary, RunState& state) {
  if (boundary.empty()) return;
  state.Header.OldBoundary = std::move(boundary);
  state.Header.WasMultipart = true;
}

void CheckBoundary(std::string_view line, RunState& state) {
  if (BeginsWith(line, "U-Content-Type: multipart/mixed")) {
    TakeBoundary(BoundaryParameter(line), state);
  } else if (BeginsWith(line, "X-XP-Boundary:")) {
    std::string value(line.substr(14));
    std::erase(value, ' ');
    TakeBoundary(std::move(value), state);
  }
}

// A line written into the header that the true LEN line will replace: what the message
// weighs before its parts are known leaves it out.
void NoteLenLine(std::string_view start, bool whole, RunState& state) {
  if (!IsLenLine(start)) return;
  ++state.Header.LenLines;
  state.Header.LenLineBytes += start.size() + kLineEnd.size();
  // A line longer than is held is not measured: the message's size is then not known.
  if (!whole) state.Header.LenLineTooLong = true;
}

// Rows written once the header's empty line is met.
void WriteClosingRows(FileWriter& writer, const Settings& settings, RunState& state) {
  if (WritesIso1Line(settings, state)) writer.WriteLine("CHARSET: ISO1");
  if (!settings.AddHeader.empty() && !state.Header.AddHeaderPresent) {
    writer.WriteLine(settings.AddHeader.view());
    NoteLenLine(settings.AddHeader.view(), true, state);
  }
  writer.WriteLine("U-MIME-Version: 1.0");
  writer.WriteLine("U-Content-Type: multipart/mixed; boundary=\"" + state.Boundary + "\"");
  writer.WriteLine("X-XP-Boundary: " + state.Boundary);
  writer.WriteLine("");
  if (!state.Header.WasMultipart) {
    for (const std::string& line : TextPartHeader(settings, state.Boundary)) writer.WriteLine(line);
  }
  // The LEN constant counts the text part's header; a multipart message has none of it.
  state.Header.LenCorrection =
      state.Header.WasMultipart
          ? -static_cast<std::int64_t>(TextPartHeaderSize(settings, state.Boundary))
          : 0;
  state.Header.Ended = true;
}

// Takes what one header line tells about the message (box, charset, added header, MID,
// boundary); `line` may become the new MID line.
void CheckLine(std::string& line, bool whole, const Settings& settings, RunState& state,
               platform::IdSource& ids) {
  if (BeginsWith(line, "X-XP-BOX:")) {
    std::string box = line.substr(std::min<std::size_t>(10, line.size()), 8);
    if (IsPlainBoxName(box)) state.Header.BoxName = box;
  }
  if (BeginsWith(line, "CHARSET: ISO1")) state.Header.DeclaredIso1 = true;
  if (BeginsWith(line, settings.AddHeader.view())) state.Header.AddHeaderPresent = true;
  if (BeginsWith(line, "MID")) {
    state.Header.OldMidLine = line;
    // A line too long to hold keeps its identifier; it is copied through unchanged.
    if (whole) line = NewMidLine(line, ids);
    state.Header.MidLine = whole ? line : std::string();
  }
  CheckBoundary(line, state);
}

}  // namespace

HeaderResult RewriteHeader(FileReader& reader, FileWriter& writer, const Settings& settings,
                           RunState& state, platform::IdSource& ids) {
  state.Header.Ended = false;
  bool first = true;
  while (!reader.AtEnd()) {
    bool whole = false;
    std::string line = reader.ReadLineStart(kHeldLineSize, whole);
    if (line.empty()) {
      // An empty first line is no header at all: nothing is written.
      if (!first) WriteClosingRows(writer, settings, state);
      return HeaderResult::kRewritten;
    }
    first = false;
    if (BeginsWith(line, "TYP: BIN")) return HeaderResult::kBinary;
    CheckLine(line, whole, settings, state, ids);
    if (Dropped(line, whole, settings)) {
      if (!whole) reader.SkipRestOfLine();
      continue;
    }
    NoteLenLine(line, whole, state);
    FinishLine(reader, writer, line, whole);
  }
  return HeaderResult::kRewritten;
}

std::string NewMidLine(std::string_view old_line, platform::IdSource& ids) {
  // Every field in a fixed order of bytes, so that the fingerprint is the same on any build.
  std::string bytes;
  auto append = [&bytes](std::uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8) bytes += static_cast<char>(value & 0xFF);
  };
  append(static_cast<std::uint64_t>(ids.time_ns));
  append(ids.process);
  append(ids.random[0]);
  append(ids.random[1]);
  append(ids.taken++);
  std::uint64_t mixed = platform::FingerprintOf(bytes);
  auto m = static_cast<std::int64_t>(mixed % 65535);                      // 0 to 65534
  auto n = static_cast<std::int64_t>(mixed / 65535 % 8999999 + 1000000);  // 1000000 to 9999998
  std::string line = "MID: kvxm" + NumberText(m) + "." + NumberText(n);
  std::size_t at = old_line.rfind('@');
  // Without an "@" there is no host part to keep; a reserved domain keeps the ID well-formed.
  line += at == std::string_view::npos ? std::string_view("@korvaxi.invalid") : old_line.substr(at);
  return line;
}

std::string BoundaryParameter(std::string_view line) {
  static constexpr std::string_view kName = "boundary=";
  std::string lower = LowerAsciiText(line);
  std::size_t at = lower.find(kName);
  if (at == std::string::npos) return {};
  std::string_view value = line.substr(at + kName.size());
  if (!value.empty() && value.front() == '"') {
    value.remove_prefix(1);
    return std::string(value.substr(0, value.find('"')));
  }
  return std::string(value.substr(0, value.find_first_of("; \t")));
}

bool IsPlainBoxName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  if (name.find_first_not_of('.') == std::string_view::npos) return false;
  for (char ch : name) {
    auto byte = static_cast<std::uint8_t>(ch);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (std::string_view(" \\/:*?\"<>|").find(ch) != std::string_view::npos) return false;
  }
  return true;
}

void RefuseBinaryMessage(platform::Terminal& terminal) {
  WriteConsoleLine(terminal, "Sie haben versucht, Daten an eine Binaernachricht anzuhaengen.");
  WriteConsoleLine(terminal,
                   "Die Bearbeitung von Binaernachrichten mit KORVAXI ist nicht moeglich!");
  WriteConsoleLine(terminal,
                   "Die Ausgangsnachricht wird in XP geloescht - legen Sie diese neu an!");
  terminal.ConsoleWrite(kAnyKeyPrompt);  // no line end: the cursor waits after the prompt
  WaitForAnyKey(terminal);
}

}  // namespace korvaxi
