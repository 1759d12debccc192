/*
 * Turns the text of mime.types tables into a map from small-letter extension to content type.
 * `ReadTypeTables` passes each file's whole text to `AddLines`, which cuts it into lines and words
 * and fills the map that `Find` searches. An extension already entered keeps its type, so the
 * order of tables and lines decides.
 */
#include "config/type_table.h"

#include <string>
#include <string_view>

#include "files/file_reader.h"
#include "text/ascii.h"

namespace korvaxi {
namespace {

// More than any table of types holds; a larger file is no such table.
constexpr std::size_t kMostTableBytes = 16 * 1024 * 1024;
// The CR is a blank here, so the last extension of a line ending in CR LF does not keep it.
constexpr std::string_view kBlanks = " \t\r";

// The next word of `line`, taken off its front; empty at the end.
std::string_view NextWord(std::string_view& line) {
  std::size_t start = line.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  std::string_view word = line.substr(0, line.find_first_of(kBlanks));
  line.remove_prefix(word.size());
  return word;
}

bool IsHeaderSafeType(std::string_view type) {
  // This also turns away the empty word that a blank or comment line gives.
  if (type.find('/') == std::string_view::npos) return false;
  for (char ch : type) {
    // Bytes above 0x7F fail either way: as negative values where `char` is signed, else as greater
    // than `~`.
    if (ch <= ' ' || ch > '~' || ch == '"' || ch == '\\' || ch == ';') return false;
  }
  return true;
}

// The whole text of the host file at `host_path`; empty when it cannot be read.
std::string ReadHostFile(FileServices& files, const std::string& host_path) {
  std::size_t slash = host_path.rfind('/');
  if (slash == std::string::npos) return {};
  FileReader reader(files);
  std::string directory = slash == 0 ? std::string("/") : host_path.substr(0, slash);
  if (reader.OpenListed(directory, host_path.substr(slash + 1)) != platform::kOk) return {};
  std::string text;
  char block[65536];
  for (;;) {
    ReadResult read = reader.Read(block, sizeof block);
    if (read.code != platform::kOk && read.code != platform::kShortRead) return {};
    // A short read still brings the file's last bytes, so they are appended before the loop ends.
    text.append(block, read.done);
    if (read.code == platform::kShortRead || read.done == 0) return text;
    if (text.size() > kMostTableBytes) return {};
  }
}

}  // namespace

void TypeTable::AddLines(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without the test for `npos`, `end + 1` would wrap to 0 and an unended last line would be
    // read for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = line.substr(0, line.find('#'));
    std::string_view type = NextWord(line);
    if (!IsHeaderSafeType(type)) continue;
    for (std::string_view word = NextWord(line); !word.empty(); word = NextWord(line))
      types_.try_emplace(LowerAsciiText(word), type);
  }
}

std::string_view TypeTable::Find(std::string_view extension) const {
  if (extension.empty()) return {};
  auto found = types_.find(LowerAsciiText(extension));
  // The view points into the map's own string, so it must not outlive the table.
  return found == types_.end() ? std::string_view() : std::string_view(found->second);
}

TypeTable ReadTypeTables(FileServices& files) {
  TypeTable table;
  for (const std::string& path : files.TypeTables()) table.AddLines(ReadHostFile(files, path));
  return table;
}

}  // namespace korvaxi
