#include "select/dropped_files.h"

#include "select/attached_box.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

constexpr std::string_view kFileUrl = "file://";
// The question box stays within the screen: this many files are named, the rest counted.
constexpr std::size_t kMostNamed = 16;
constexpr std::size_t kMostWidth = 70;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the word that starts at `at` as a shell does, up to the next blank outside quotes;
// false for a quote left open or a backslash at the very end.
bool ReadWord(std::string_view text, std::size_t& at, std::string& word) {
  while (at < text.size() && !IsSeparator(text[at])) {
    const char c = text[at++];
    if (c == '\'') {
      const std::size_t end = text.find('\'', at);
      if (end == std::string_view::npos) return false;
      word += text.substr(at, end - at);
      at = end + 1;
    } else if (c == '"') {
      // Within double quotes a backslash keeps its meaning only before these.
      for (;;) {
        if (at >= text.size()) return false;
        const char d = text[at++];
        if (d == '"') break;
        if (d == '\\' && at < text.size() &&
            std::string_view("$`\"\\\n").find(text[at]) != std::string_view::npos) {
          if (text[at] != '\n') word += text[at];
          ++at;
          continue;
        }
        word += d;
      }
    } else if (c == '\\') {
      if (at >= text.size()) return false;
      if (text[at] != '\n') word += text[at];
      ++at;
    } else {
      word += c;
    }
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a file:// URL of this machine (no host, or localhost), its %-escapes decoded.
std::optional<std::string> UrlPath(std::string_view url) {
  std::string_view rest = url.substr(kFileUrl.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path;
  for (std::size_t i = slash; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    const int high = HexValue(rest[i + 1]), low = HexValue(rest[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

// Whether `path` is absolute and leads to a file by its names alone: no "." or "..", no
// empty name at its end, no NUL. Doubled slashes are taken out.
bool CleanAbsolute(std::string& path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return false;
  std::string clean;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = std::min(path.find('/', at + 1), path.size());
    std::string_view part = std::string_view(path).substr(at + 1, end - at - 1);
    at = end;
    if (part.empty() && at < path.size()) continue;
    if (part.empty() || part == "." || part == "..") return false;
    clean += '/';
    clean += part;
  }
  path = std::move(clean);
  return true;
}

// The file at the clean absolute host path `path` as its directory lists it; none when it
// is no plain file or lies on no mapped drive.
std::optional<MarkedEntry> ListedFileAt(FileServices& files, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string host_dir = slash == 0 ? std::string("/") : path.substr(0, slash);
  const std::string host_name = path.substr(slash + 1);
  platform::EntryInfo info;
  if (files.StatusListed(host_dir, host_name, info) != platform::kOk || !info.regular) {
    return std::nullopt;
  }
  const std::string dos = files.DosPathOfHost(path);
  if (dos.empty()) return std::nullopt;
  return MarkedEntry{DirectoryPart(dos), host_dir,
                     DirEntry{NamePart(dos), info.attr, info.size, host_name}};
}

}  // namespace

std::optional<std::vector<std::string>> DroppedHostPaths(std::string_view pasted) {
  std::vector<std::string> paths;
  std::size_t at = 0;
  for (;;) {
    while (at < pasted.size() && IsSeparator(pasted[at])) ++at;
    if (at >= pasted.size()) break;
    std::string word;
    if (pasted.substr(at).starts_with(kFileUrl)) {
      // A URL as it stands: a quote is one of the characters its path may hold.
      while (at < pasted.size() && !IsSeparator(pasted[at])) word += pasted[at++];
    } else if (!ReadWord(pasted, at, word)) {
      return std::nullopt;
    }
    if (word.starts_with(kFileUrl)) {
      std::optional<std::string> path = UrlPath(word);
      if (!path) return std::nullopt;
      word = std::move(*path);
    }
    if (!CleanAbsolute(word)) return std::nullopt;
    paths.push_back(std::move(word));
  }
  if (paths.empty()) return std::nullopt;
  return paths;
}

std::vector<MarkedEntry> DroppedFiles(FileServices& files, std::string_view pasted) {
  std::optional<std::vector<std::string>> paths = DroppedHostPaths(pasted);
  if (!paths) return {};
  std::vector<MarkedEntry> found;
  for (const std::string& path : *paths) {
    std::optional<MarkedEntry> file = ListedFileAt(files, path);
    if (!file) return {};
    found.push_back(std::move(*file));
  }
  return found;
}

std::string DroppedFilesQuestion(const std::vector<MarkedEntry>& files) {
  std::string question;
  for (std::size_t i = 0; i < files.size() && i < kMostNamed; ++i) {
    question += ShortenMiddle(files[i].Directory + files[i].Entry.Name, kMostWidth);
    question += '\n';
  }
  if (files.size() > kMostNamed) {
    question += "und ";
    question += NumberText(static_cast<std::int64_t>(files.size() - kMostNamed));
    question += " weitere\n";
  }
  question += '\n';
  if (files.size() == 1) {
    question += "Diese Datei anh\x84ngen? (J/N)";
  } else {
    question += "Diese ";
    question += NumberText(static_cast<std::int64_t>(files.size()));
    question += " Dateien anh\x84ngen? (J/N)";
  }
  return question;
}

}  // namespace korvaxi
