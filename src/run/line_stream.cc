#include "run/line_stream.h"

namespace korvaxi {

std::string ReadLineStart(TextReader& reader, std::size_t limit, bool& whole) {
  return reader.ReadPiece(limit, whole);
}

void SkipRestOfLine(TextReader& reader) {
  bool ended = false;
  while (!ended && !reader.AtEnd()) reader.ReadPiece(kPieceSize, ended);
}

void CopyRestOfLine(TextReader& reader, TextWriter& writer) {
  bool ended = false;
  while (!ended && !reader.AtEnd()) writer.Write(reader.ReadPiece(kPieceSize, ended));
}

void FinishLine(TextReader& reader, TextWriter& writer, std::string_view start, bool whole) {
  writer.Write(start);
  if (!whole) CopyRestOfLine(reader, writer);
  writer.Write("\r\n");
}

}  // namespace korvaxi
