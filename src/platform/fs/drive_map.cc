// The drive map from KORVAXI_DRIVES and the other options of a real run.
#include "platform/fs/drive_map.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "text/ascii.h"

namespace korvaxi::platform {
namespace {

// Turns the environment and argv[0] into the options for the host file system. Drive map text is
// split at semicolons, each entry is checked by itself and then against the earlier ones, and the
// drives reach the caller only when the whole text is good. Problems travel upward as text, where
// null or empty means success. The working directory is taken before the program file, which needs
// it to make relative names absolute.
constexpr std::string_view kShortNamesFlag = ",8.3";

// `path` without "." components, doubled or trailing slashes; ".." is kept as written,
// because the host resolves it through links.
std::string TidyHostPath(std::string_view path) {
  // Empty parts and single dots are dropped and the rest rejoined, so "/srv//./floppy/" becomes
  // "/srv/floppy" and "/" stays "/". Each kept part gets a leading slash, so a relative path would
  // come out absolute; callers pass absolute ones only.
  std::string tidy;
  while (!path.empty()) {
    std::size_t cut = path.find('/');
    std::string_view part = path.substr(0, cut);
    if (!part.empty() && part != ".") {
      tidy += '/';
      tidy += part;
    }
    path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
  }
  return tidy.empty() ? "/" : tidy;
}

// Reads one entry; what is wrong with it, or nullptr when it is good.
const char* ParseEntry(std::string_view entry, DriveMapping& drive) {
  if (entry.size() < 3 || entry[1] != '=') return "is not LETTER=/host/dir";
  char letter = UpperAscii(entry[0]);
  if (letter < 'A' || letter > 'Z') return "does not begin with a drive letter A to Z";
  std::string_view dir = entry.substr(2);
  drive.long_names = true;
  // What follows the last comma is an option; ",8.3" is the only one.
  if (std::size_t comma = dir.rfind(','); comma != std::string_view::npos) {
    // Searching from the end lets a directory name hold commas when the option follows: "/a,b,8.3"
    // leaves "/a,b", while "/a,b" alone is refused, since ",b" is taken for an option.
    if (dir.substr(comma) != kShortNamesFlag) return "ends in an option other than ,8.3";
    dir.remove_suffix(kShortNamesFlag.size());
    drive.long_names = false;
  }
  // A NUL inside would end the path early in the host's C calls.
  if (dir.empty() || dir[0] != '/' || dir.find('\0') != std::string_view::npos)
    return "names no absolute host directory";
  drive.letter = letter;
  drive.host_dir = TidyHostPath(dir);
  return nullptr;
}

// The drive map of `text`; what is wrong with it, or empty when it is good.
std::string ParseMap(std::string_view text, std::vector<DriveMapping>& drives) {
  std::vector<DriveMapping> parsed;
  while (!text.empty()) {
    std::size_t cut = text.find(';');
    std::string_view entry = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    // A trailing or doubled semicolon is passed over; text of nothing but semicolons ends below as
    // mapping no drive.
    if (entry.empty()) continue;
    DriveMapping drive;
    if (const char* problem = ParseEntry(entry, drive))
      return "the entry '" + std::string(entry) + "' " + problem;
    // Letters are already raised here, so "c=/;C=/srv" counts as mapping C twice.
    for (const DriveMapping& earlier : parsed) {
      if (earlier.letter == drive.letter)
        return std::string("the drive ") + drive.letter + ": is mapped twice";
    }
    parsed.push_back(std::move(drive));
  }
  if (parsed.empty()) return "it maps no drive";
  drives = std::move(parsed);
  return {};
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Directories usually carry the execute bit too, so the kind is tested before the access.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program file as it was started: argv[0], looked up on PATH when it holds no slash.
std::string ProgramFileFrom(const char* argv0, const std::string& cwd) {
  std::string name = argv0 != nullptr ? argv0 : "";
  if (!name.empty() && name.find('/') == std::string::npos) {
    const char* search = std::getenv("PATH");
    std::string_view dirs = search != nullptr ? search : "";
    while (true) {
      std::size_t cut = dirs.find(':');
      std::string dir(dirs.substr(0, cut));
      // An empty PATH element stands for the current directory, as in a shell.
      std::string candidate = (dir.empty() ? cwd : dir) + "/" + name;
      if (IsExecutableFile(candidate)) {
        name = candidate;
        break;
      }
      if (cut == std::string_view::npos) {
        name.clear();
        break;
      }
      dirs = dirs.substr(cut + 1);
    }
  }
  // A hit under a relative PATH element, or an argv[0] such as "./bin/x", is made absolute here.
  // With no known working directory it stays relative, and the link in /proc answers instead.
  if (!name.empty() && name[0] != '/' && !cwd.empty()) name = cwd + "/" + name;
  if (!name.empty() && name[0] == '/') return TidyHostPath(name);
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink writes no terminating NUL, so the length it returns bounds the string.
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

bool ParseDriveMap(std::string_view text, std::vector<DriveMapping>& drives) {
  return ParseMap(text, drives).empty();
}

std::vector<std::string> TypeTablesFrom(const char* list, const char* home) {
  std::vector<std::string> tables;
  if (list == nullptr) {
    // The system's table first (Debian's media-types), then the user's own.
    tables.push_back("/etc/mime.types");
    if (home != nullptr && *home == '/') tables.push_back(std::string(home) + "/.mime.types");
    return tables;
  }
  for (std::string_view rest = list; !rest.empty();) {
    std::string_view path = rest.substr(0, rest.find(':'));
    // The last path has no colon after it, so its size plus one exceeds what is left; the smaller
    // value empties the rest and ends the loop.
    rest.remove_prefix(std::min(rest.size(), path.size() + 1));
    if (!path.empty()) tables.emplace_back(path);
  }
  return tables;
}

HostFileSystemOptions HostOptionsFromEnvironment(const char* argv0,
                                                 std::string& drive_map_problem) {
  HostFileSystemOptions options;
  drive_map_problem.clear();
  // An empty value counts as unset, because ParseMap would report it as mapping no drive.
  if (const char* map = std::getenv("KORVAXI_DRIVES"); map != nullptr && *map != '\0') {
    if (std::string problem = ParseMap(map, options.drives); !problem.empty()) {
      drive_map_problem = std::string("KORVAXI_DRIVES=")
                              .append(map)
                              .append(" is malformed: ")
                              .append(problem)
                              .append(
                                  "; write LETTER=/host/dir entries separated by "
                                  "';', each optionally ending in ,8.3 (e.g. "
                                  "C=/;D=/media/stick;A=/srv/floppy,8.3); using C=/");
      options.drives.clear();
    }
  }
  options.current_directory = WorkingDirectory();
  options.program_file = ProgramFileFrom(argv0, options.current_directory);
  options.type_tables = TypeTablesFrom(std::getenv("KORVAXI_MIME_TYPES"), std::getenv("HOME"));
  return options;
}

}  // namespace korvaxi::platform
