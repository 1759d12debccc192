// The system's table of content types by file extension (/etc/mime.types from Debian's
// media-types, then the user's ~/.mime.types): what a file no MIME: line of KORVAXI.INI names
// is sent as.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "files/file_services.h"

namespace korvaxi {

/// Content types by file extension of any length, letter case ignored; the first line that
/// names an extension wins.
class TypeTable {
 public:
  /// Adds the lines of a table in the form of mime.types: a type, then its extensions,
  /// separated by blanks or tabs; `#` begins a comment. A type that could not stand in a
  /// header line as it is (no `/`, a control character, a quote, a backslash, a `;`) is left
  /// out with its line.
  void AddLines(std::string_view text);
  /// The type for `extension` (without its dot, any case); empty when no line names it.
  std::string_view Find(std::string_view extension) const;
  bool Empty() const { return types_.empty(); }

 private:
  std::unordered_map<std::string, std::string> types_;  ///< by extension in small letters
};

/// The tables the host names (`FileServices::TypeTables`), in that order; a table that is
/// missing or cannot be read adds nothing.
TypeTable ReadTypeTables(FileServices& files);

}  // namespace korvaxi
