// Opening files by long name where the drive offers long names, 8.3 names elsewhere.
#include "files/long_files.h"

#include <algorithm>
#include <vector>

#include "files/file_reader.h"
#include "files/file_services.h"
#include "files/file_writer.h"
#include "files/host_access.h"
#include "text/ascii.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

// Turns a caller's name into the path that is handed to the reader or writer. LongFilePath leads
// the way: FullPath expands the name and restores its letter case, MakeShortName shortens the last
// part when a file is created on a drive without long names, and StripInvalidChars cleans the
// result. The three open functions at the end differ only in the creating flag and in the open
// they call.
constexpr std::string_view kInvalidNameChars = "/*?\"<>";

bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// DOS path expansion: drive, current directory, "." and ".." resolved, a..z in capitals;
// a slash separates directories as a backslash does.
std::string ExpandPath(FileServices& files, std::string_view name) {
  std::string separated(name);
  std::replace(separated.begin(), separated.end(), '/', '\\');
  std::string_view text = separated;
  std::string current = files.CurrentDirectory();
  // Without a current directory the path falls back to drive C.
  char drive = current.empty() ? 'C' : UpperAscii(current[0]);
  if (text.size() >= 2 && text[1] == ':' && IsLetter(text[0])) {
    drive = UpperAscii(text[0]);
    text.remove_prefix(2);
  }
  std::string walk;
  if (text.empty() || text[0] != '\\') {
    // The current directory counts only for its own drive: with C:\XP current, D:a.txt starts at
    // the root of D and becomes D:\A.TXT.
    if (!current.empty() && UpperAscii(current[0]) == drive && current.size() > 2)
      walk = current.substr(2) + '\\';
  }
  walk += text;
  std::vector<std::string> parts;
  std::string_view rest = walk;
  while (!rest.empty()) {
    std::size_t cut = rest.find('\\');
    std::string_view part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    // Empty parts come from doubled or trailing backslashes, also from the one added after a
    // current directory that is a root.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to take off, so a further ".." has no effect.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  std::string expanded{drive, ':'};
  for (const std::string& part : parts) expanded += '\\' + part;
  if (parts.empty()) expanded += '\\';
  for (char& ch : expanded) ch = UpperAscii(ch);
  return expanded;
}

// The path under which `name` is opened: for reading its full path, for creating on a drive
// without long names with an 8.3 name; invalid characters taken out.
std::string LongFilePath(FileServices& files, std::string_view name, bool create) {
  std::string path = FullPath(files, name);
  // Only creating shortens the name, and only its last part; directories keep theirs, and a name
  // opened for reading is looked up as given.
  if (create && !DriveHasLongNames(files, path.empty() ? '\0' : path[0])) {
    std::string short_name = NamePart(path);
    MakeShortName(short_name);
    path = DirectoryPart(path) + short_name;
  }
  StripInvalidChars(path);
  return path;
}

}  // namespace

bool DriveHasLongNames(FileServices& files, char letter) {
  return HostAccess::Fs(files).HasLongNames(UpperAscii(letter));
}

std::string FullPath(FileServices& files, std::string_view name) {
  while (!name.empty() && (name[0] == '.' || name[0] == ':')) name.remove_prefix(1);
  // ExpandPath returns capitals, so the caller's spelling is put back over the end of the path.
  // With C:\XP current, sub\..\a.txt expands to C:\XP\A.TXT; the tail past the last ".\" is
  // \a.txt, which matches and gives C:\XP\a.txt. A tail that does not match leaves the capitals.
  std::string expanded = ExpandPath(files, name);
  std::string_view tail = name;
  if (std::size_t colon = tail.rfind(':'); colon != std::string_view::npos)
    tail.remove_prefix(colon + 1);
  for (std::size_t pair; (pair = tail.find(".\\")) != std::string_view::npos;)
    tail.remove_prefix(pair + 1);
  std::string upper_tail = UpperText(tail);
  if (expanded.ends_with(upper_tail))
    expanded.replace(expanded.size() - upper_tail.size(), upper_tail.size(), tail);
  return expanded;
}

void MakeShortName(std::string& name) {
  std::size_t last_dot = name.rfind('.');
  std::string kept;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char ch = UpperAscii(name[i]);
    // The last dot stays whatever the character test says, as it separates the extension.
    if (IsShortNameChar(static_cast<std::uint8_t>(ch)) || i == last_dot) kept += ch;
  }
  std::size_t dot = kept.find('.');
  std::string base = kept.substr(0, dot);
  if (base.size() > 8) {
    std::size_t digits = 0;
    // Trailing digits survive the cut so that numbered names stay apart: REPORT2024 has four,
    // giving REPO and 2024, so REPO2024. The first character is never counted, and eight or more
    // digits fall back to the first eight characters.
    while (digits + 1 < base.size() && base[base.size() - 1 - digits] >= '0' &&
           base[base.size() - 1 - digits] <= '9')
      ++digits;
    if (digits == 0 || digits >= 8)
      base.resize(8);
    else
      base = base.substr(0, 8 - digits) + base.substr(base.size() - digits);
  }
  if (base.empty()) base = "UNKNOWN";
  if (dot != std::string::npos) {
    base += '.';
    base += kept.substr(dot + 1, 3);
  }
  name = base;
}

void StripInvalidChars(std::string& path) {
  for (char invalid : kInvalidNameChars) std::erase(path, invalid);
  // Runs from the end down to index 2, so an erase moves only characters already checked and the
  // drive's colon at index 1 stays. C:\a:b becomes C:\ab.
  for (std::size_t i = path.size(); i-- > 2;)
    if (path[i] == ':') path.erase(i, 1);
}

DosCode OpenLongFile(FileReader& file, std::string_view name) {
  return file.Open(LongFilePath(file.files_, name, false));
}

DosCode OpenLongFile(FileWriter& file, std::string_view name) {
  return file.Create(LongFilePath(file.files_, name, true));
}

DosCode OpenNewLongFile(FileWriter& file, std::string_view name) {
  return file.CreateNew(LongFilePath(file.files_, name, true));
}

}  // namespace korvaxi
