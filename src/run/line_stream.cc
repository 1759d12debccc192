/*
 * Writes a line's held start and streams the remainder in pieces, so a long line need not fit in
 * memory.
 */
#include "run/line_stream.h"

namespace korvaxi {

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
