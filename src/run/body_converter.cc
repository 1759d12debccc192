#include "run/body_converter.h"

#include <algorithm>

#include "mail/mail_parts.h"
#include "run/line_stream.h"

namespace korvaxi {

namespace {

std::uint8_t Byte(char ch) { return static_cast<std::uint8_t>(ch); }

void MapThrough(std::string& text, const std::array<std::uint8_t, 256>& table) {
  for (char& ch : text) ch = static_cast<char>(table[Byte(ch)]);
}

const NamedReplacement* FindNamed(std::uint8_t byte) {
  for (const NamedReplacement& entry : NamedReplacements) {
    if (entry.Byte == byte) return &entry;
  }
  return nullptr;
}

void AppendAsciiByte(std::string& out, std::uint8_t byte) {
  if (const NamedReplacement* named = FindNamed(byte)) {
    out.append(named->Word);
  } else if (byte < 0x20 || byte >= 0x80) {
    out.push_back(static_cast<char>(AsciiFirstTable[byte]));
    if (AsciiSecondTable[byte] != ' ') out.push_back(static_cast<char>(AsciiSecondTable[byte]));
  } else {
    out.push_back(static_cast<char>(byte));
  }
}

std::string ConvertPiece(BodyTreatment treatment, std::string_view text) {
  std::string piece(text);
  switch (treatment) {
    case BodyTreatment::kIso:
      MapCp437ToIso(piece);
      return piece;
    case BodyTreatment::kAsciiFromIso:
      MapIsoToCp437(piece);
      [[fallthrough]];
    case BodyTreatment::kAsciiFrom437: {
      std::string out;
      AppendAscii(out, piece);
      return out;
    }
    default:
      return piece;
  }
}

// Copies one line through the conversion, piece by piece, so that no line is held whole.
void ConvertLine(FileReader& reader, FileWriter& writer, BodyTreatment treatment) {
  bool ended = false;
  do {
    std::string_view piece = reader.ReadPiece(kPieceSize, ended);
    if (treatment == BodyTreatment::kCopy) {
      writer.Write(piece);
    } else {
      writer.Write(ConvertPiece(treatment, piece));
    }
  } while (!ended && !reader.AtEnd());
  writer.Write("\r\n");
}

// An old multipart message: its boundary lines become ours, its closing lines go, since the
// run writes one closing line of its own at the very end.
void RenameBoundaryLine(FileReader& reader, FileWriter& writer, RunState& state) {
  const std::string opening = "--" + state.OldBoundary;
  const std::string closing = opening + "--";
  bool whole = false;
  std::string start = reader.ReadLineStart(std::max(kPieceSize, closing.size()), whole);
  if (BeginsWith(start, closing)) {
    ++state.DroppedClosingLines;
  } else if (BeginsWith(start, opening)) {
    writer.WriteLine("--" + std::string(kBoundary));
  } else {
    FinishLine(reader, writer, start, whole);
    return;
  }
  if (!whole) reader.SkipRestOfLine();
}

}  // namespace

void MapCp437ToIso(std::string& text) { MapThrough(text, Cp437ToIsoTable); }

void MapIsoToCp437(std::string& text) {
  for (char& ch : text) {
    if (Byte(ch) >= 0x80) ch = static_cast<char>(IsoToCp437Table[Byte(ch) - 0x80]);
  }
}

void MapAsciiFirst(std::string& text) { MapThrough(text, AsciiFirstTable); }

void MapAsciiSecond(std::string& text) { MapThrough(text, AsciiSecondTable); }

void AppendAscii(std::string& out, std::string_view text) {
  for (char ch : text) AppendAsciiByte(out, Byte(ch));
}

BodyTreatment TreatmentFor(const Settings& settings, const RunState& state) {
  if (state.WasMultipart) return BodyTreatment::kBoundaries;
  std::string_view conv = settings.ConvChar.view();
  if (conv == "ISO") return state.DeclaredIso1 ? BodyTreatment::kCopy : BodyTreatment::kIso;
  if (conv == "YES") {
    return state.DeclaredIso1 ? BodyTreatment::kAsciiFromIso : BodyTreatment::kAsciiFrom437;
  }
  return BodyTreatment::kCopy;
}

void ConvertBody(FileReader& reader, FileWriter& writer, const Settings& settings,
                 RunState& state) {
  const BodyTreatment treatment = TreatmentFor(settings, state);
  while (!reader.AtEnd()) {
    if (treatment == BodyTreatment::kBoundaries) {
      RenameBoundaryLine(reader, writer, state);
    } else {
      ConvertLine(reader, writer, treatment);
    }
  }
}

}  // namespace korvaxi
