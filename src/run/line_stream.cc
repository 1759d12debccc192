/*
 * Copies and compares text lines piece by piece, so a line's length never decides how much memory
 * is held.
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

bool FileHoldsLine(FileServices& files, const std::string& path, std::string_view line, bool own) {
  FileReader reader(files);
  if ((own ? reader.OpenOwn(path) : reader.Open(path)) != platform::kOk) return false;
  while (!reader.AtEnd()) {
    bool whole = false;
    // One byte more than `line` has is enough to tell a longer line from an equal one.
    std::string start = reader.ReadLineStart(line.size() + 1, whole);
    if (whole && start == line) return true;
    // Without this, the tail of a long line would be compared as a line of its own.
    if (!whole) reader.SkipRestOfLine();
  }
  return false;
}

}  // namespace korvaxi
