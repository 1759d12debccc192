#include "run/line_stream.h"

namespace korvaxi {

std::string ReadLineStart(FileReader& reader, std::size_t limit, bool& whole) {
  std::string start;
  whole = false;
  while (!whole && start.size() < limit) start += reader.ReadPiece(limit - start.size(), whole);
  return start;
}

void SkipRestOfLine(FileReader& reader) {
  bool ended = false;
  while (!ended && !reader.AtEnd()) reader.ReadPiece(kPieceSize, ended);
}

void CopyRestOfLine(FileReader& reader, FileWriter& writer) {
  bool ended = false;
  while (!ended && !reader.AtEnd()) writer.Write(reader.ReadPiece(kPieceSize, ended));
}

void FinishLine(FileReader& reader, FileWriter& writer, std::string_view start, bool whole) {
  writer.Write(start);
  if (!whole) CopyRestOfLine(reader, writer);
  writer.Write("\r\n");
}

}  // namespace korvaxi
