#include "run/body_converter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "run/body_tables.h"
#include "run/line_stream.h"
#include "run/message_frame.h"
#include "text/byte_table.h"
#include "text/line_scan.h"

namespace korvaxi {

namespace {

std::uint8_t Byte(char ch) { return static_cast<std::uint8_t>(ch); }

void MapThrough(std::string& text, const ByteTable& table) {
  MapBytes(text.data(), text.size(), text.data(), table);
}

// The ASCII conversion writes for each byte a word, one or two letters, or the byte.
using AsciiText = ByteText;
using AsciiTable = TextTable;

// The text of one code page 437 byte: its word, else its one or two letters, else itself.
AsciiText AsciiFor(std::uint8_t byte) {
  AsciiText out;
  auto named = std::find_if(kNamedReplacements.begin(), kNamedReplacements.end(),
                            [byte](const NamedReplacement& entry) { return entry.Byte == byte; });
  if (named != kNamedReplacements.end()) {
    std::copy(named->Word.begin(), named->Word.end(), out.text.begin());
    out.length = static_cast<std::uint8_t>(named->Word.size());
  } else if (byte < 0x20 || byte >= 0x80) {
    out.text[out.length++] = static_cast<char>(AsciiFirstTable[byte]);
    if (AsciiSecondTable[byte] != ' ')
      out.text[out.length++] = static_cast<char>(AsciiSecondTable[byte]);
  } else {
    out.text[out.length++] = static_cast<char>(byte);
  }
  return out;
}

// The ASCII text of every code page 437 byte.
const AsciiTable& AsciiFrom437() {
  static const AsciiTable table = [] {
    AsciiTable built;
    for (int b = 0; b < 256; ++b) built[b] = AsciiFor(static_cast<std::uint8_t>(b));
    return built;
  }();
  return table;
}

// The ASCII text of every ISO-8859-1 byte: its code page 437 byte's.
const AsciiTable& AsciiFromIso() {
  static const AsciiTable table = [] {
    AsciiTable built;
    for (int b = 0; b < 256; ++b)
      built[b] = AsciiFrom437()[b < 0x80 ? b : IsoToCp437Table[b - 0x80]];
    return built;
  }();
  return table;
}

// What a conversion writes at a time: large enough to go past the writer's buffer straight to
// the file, small enough to stay in the processor's cache with the bytes read.
constexpr std::size_t kBlockSize = kDirectWrite;
// How much of the body is taken as whole lines at once.
constexpr std::size_t kLinesAtOnce = 256 * 1024;
// Writes `piece` through the byte table `table`, a block at a time.
void WriteMapped(FileWriter& writer, std::string_view piece, const ByteTable& table) {
  std::array<char, kBlockSize> block;
  while (!piece.empty()) {
    const std::size_t count = std::min(piece.size(), block.size());
    MapBytes(piece.data(), count, block.data(), table);
    writer.Write(std::string_view(block.data(), count));
    piece.remove_prefix(count);
  }
}

// Writes the ASCII form of `piece` through `table`, a block at a time.
void WriteAscii(FileWriter& writer, std::string_view piece, const AsciiTable& table) {
  // Each byte's text has eight bytes of room, and the expansion 64 more.
  constexpr std::size_t kChunk = kBlockSize / 16;
  std::vector<char> block(kBlockSize + kChunk * sizeof(AsciiText) + 64);
  std::size_t used = 0;
  while (!piece.empty()) {
    const std::size_t count = std::min(piece.size(), kChunk);
    used += ExpandBytes(piece.data(), count, block.data() + used, table);
    piece.remove_prefix(count);
    if (used >= kBlockSize || piece.empty()) {
      writer.Write(std::string_view(block.data(), used));
      used = 0;
    }
  }
}

// The converted form of the first bytes of `piece`, for a look at how a line begins.
std::string ConvertedStart(BodyTreatment treatment, std::string_view piece, std::size_t wanted) {
  std::string out(piece.substr(0, wanted));
  switch (treatment) {
    case BodyTreatment::kIso:
      MapThrough(out, Cp437ToIsoTable);
      return out;
    case BodyTreatment::kAsciiFrom437:
    case BodyTreatment::kAsciiFromIso: {
      const AsciiTable& table =
          treatment == BodyTreatment::kAsciiFrom437 ? AsciiFrom437() : AsciiFromIso();
      std::string ascii(out.size() * sizeof(AsciiText) + 64, '\0');
      ascii.resize(ExpandBytes(out.data(), out.size(), ascii.data(), table));
      return ascii;
    }
    case BodyTreatment::kCopy:
    case BodyTreatment::kBoundaries:
      break;
  }
  return out;
}

// The first character that `ch` becomes.
char FirstConverted(BodyTreatment treatment, char ch) {
  switch (treatment) {
    case BodyTreatment::kIso:
      return static_cast<char>(Cp437ToIsoTable[Byte(ch)]);
    case BodyTreatment::kAsciiFrom437:
      return AsciiFrom437()[Byte(ch)].text[0];
    case BodyTreatment::kAsciiFromIso:
      return AsciiFromIso()[Byte(ch)].text[0];
    case BodyTreatment::kCopy:
    case BodyTreatment::kBoundaries:
      break;
  }
  return ch;
}

void WritePiece(FileWriter& writer, BodyTreatment treatment, std::string_view piece) {
  switch (treatment) {
    case BodyTreatment::kIso:
      WriteMapped(writer, piece, Cp437ToIsoTable);
      break;
    case BodyTreatment::kAsciiFrom437:
      WriteAscii(writer, piece, AsciiFrom437());
      break;
    case BodyTreatment::kAsciiFromIso:
      WriteAscii(writer, piece, AsciiFromIso());
      break;
    case BodyTreatment::kCopy:
    case BodyTreatment::kBoundaries:
      writer.Write(piece);
      break;
  }
}

// Shows the boundary choice how each stretch of one line begins once converted: the line's
// start and what follows each bare LF in it, since many readers take a bare LF for a line
// end. The line comes piece by piece; only a stretch whose converted text begins with a
// dash can matter, and only its first `kLineStartSize` bytes.
class StretchStarts {
 public:
  StretchStarts(BodyTreatment treatment, BoundaryChoice& choice)
      : treatment_(treatment), choice_(choice) {}

  /// Takes the next piece of the line.
  void Feed(std::string_view piece) {
    for (;;) {
      const std::size_t lf = piece.find('\n');
      Extend(piece.substr(0, lf));
      if (lf == std::string_view::npos) return;
      Finish();
      piece.remove_prefix(lf + 1);
    }
  }
  /// The line has ended.
  void End() { Finish(); }

 private:
  // `text` belongs to the current stretch.
  void Extend(std::string_view text) {
    constexpr std::size_t kStart = BoundaryChoice::kLineStartSize;
    if (!open_ || text.empty() || start_.size() >= kStart) return;
    if (start_.empty() && FirstConverted(treatment_, text[0]) != '-') {
      open_ = false;
      return;
    }
    start_ += ConvertedStart(treatment_, text, kStart - start_.size());
  }
  void Finish() {
    if (!start_.empty()) choice_.See(start_);
    start_.clear();
    open_ = true;
  }

  BodyTreatment treatment_;
  BoundaryChoice& choice_;
  std::string start_;
  bool open_ = true;  ///< the current stretch may still begin with the boundary
};

// Copies the rest of a line that began with `start` (all of it when `whole`) through the
// conversion, piece by piece, so that no line is held whole; shows its stretches to the
// boundary choice.
void ConvertLine(FileReader& reader, FileWriter& writer, BodyTreatment treatment,
                 BoundaryChoice& choice, std::string_view start = {}, bool whole = false) {
  StretchStarts starts(treatment, choice);
  starts.Feed(start);
  WritePiece(writer, treatment, start);
  for (bool ended = whole; !ended && !reader.AtEnd();) {
    std::string_view piece = reader.ReadPiece(kPieceSize, ended);
    starts.Feed(piece);
    WritePiece(writer, treatment, piece);
  }
  writer.Write("\r\n");
  starts.End();
}

// The bytes whose converted text begins with a dash: only a stretch that begins with one of
// them can begin with the boundary.
std::string DashStarts(BodyTreatment treatment) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (FirstConverted(treatment, static_cast<char>(b)) == '-') bytes += static_cast<char>(b);
  }
  return bytes;
}

// Shows `choice` the stretches of each of `lines` (whole lines, each ending in CR LF and
// holding no other CR) as `ConvertLine` does. Each stretch begins after an LF, the one that
// ends a line or a bare one, and runs to the next (without the CR that ends a line).
void SeeLineStarts(BodyTreatment treatment, std::string_view dash_starts, std::string_view lines,
                   BoundaryChoice& choice, std::vector<std::size_t>& starts) {
  FindStretchStarts(lines, dash_starts, starts);
  for (std::size_t start : starts) {
    std::string_view stretch = lines.substr(start, lines.find('\n', start) - start);
    if (stretch.ends_with('\r')) stretch.remove_suffix(1);
    choice.See(ConvertedStart(treatment, stretch, BoundaryChoice::kLineStartSize));
  }
}

enum class PartLine { kCopied, kClosing };

// An old multipart message: its boundary lines become ours; its closing line goes, since the
// run writes one closing line of its own at the very end.
PartLine RenameBoundaryLine(FileReader& reader, FileWriter& writer, RunState& state) {
  const std::string opening = BoundaryLine(state.Header.OldBoundary);
  const std::string closing = opening + std::string(kBoundaryDashes);
  bool whole = false;
  std::string start = reader.ReadLineStart(std::max(kPieceSize, closing.size()), whole);
  if (!BeginsWith(start, opening)) {
    ConvertLine(reader, writer, BodyTreatment::kCopy, state.Read.BodyLines, start, whole);
    return PartLine::kCopied;
  }
  if (!whole) reader.SkipRestOfLine();
  if (BeginsWith(start, closing)) return PartLine::kClosing;
  writer.WriteLine(BoundaryLine(state.Boundary));
  return PartLine::kCopied;
}

}  // namespace

BodyTreatment TreatmentFor(const Settings& settings, const RunState& state) {
  if (state.Header.WasMultipart) return BodyTreatment::kBoundaries;
  ConversionRules rules = RulesOf(settings.ConvChar);
  return state.Header.DeclaredIso1 ? rules.body_when_iso1 : rules.body;
}

void ConvertBody(FileReader& reader, FileWriter& writer, const Settings& settings,
                 RunState& state) {
  const BodyTreatment treatment = TreatmentFor(settings, state);
  const std::string dash_starts = DashStarts(treatment);
  std::vector<std::size_t> starts;
  while (!reader.AtEnd()) {
    if (treatment != BodyTreatment::kBoundaries) {
      // Every table keeps CR and LF, so lines that end in CR LF convert as one run, line
      // ends and all; any other line goes on its own.
      std::string_view lines = reader.ReadPlainLines(kLinesAtOnce);
      if (lines.empty()) {
        ConvertLine(reader, writer, treatment, state.Read.BodyLines);
      } else {
        SeeLineStarts(treatment, dash_starts, lines, state.Read.BodyLines, starts);
        WritePiece(writer, treatment, lines);
      }
    } else if (RenameBoundaryLine(reader, writer, state) == PartLine::kClosing) {
      // What follows the closing line is the old message's epilogue, which readers ignore;
      // kept, it would run on into the last part.
      while (!reader.AtEnd()) reader.SkipRestOfLine();
    }
  }
  state.Read.TextAfterEndMark = reader.TextAfterEnd();
}

}  // namespace korvaxi
