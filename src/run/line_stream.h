// Copying text lines of any length: the start of a line is held, the rest streams.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/file_reader.h"
#include "files/file_writer.h"

namespace korvaxi {

/// How much of a line is read at a time where only its start matters.
inline constexpr std::size_t kPieceSize = 64 * 1024;
/// The longest line that is held whole where a step needs all of it.
inline constexpr std::size_t kHeldLineSize = 1024 * 1024;

/// Copies what is left of the current line to `writer` as it is, without the line end.
void CopyRestOfLine(FileReader& reader, FileWriter& writer);
/// Writes `start`, the rest of its line unless it was `whole`, and a line end.
void FinishLine(FileReader& reader, FileWriter& writer, std::string_view start, bool whole);

/// Whether the file at `path` holds a text line that is exactly `line` (the program's one
/// search for a line in a file: a box file's MID line, a result's in the journal's first
/// format). `own`: a file of ours, never read through a link at its name.
bool FileHoldsLine(FileServices& files, const std::string& path, std::string_view line,
                   bool own = false);

}  // namespace korvaxi
