// KORVAXI.INI: the directories, conversion options and content-type table of a run.
#include "config/settings.h"

#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "files/file_reader.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

enum class Key {
  kSourceDir,
  kAutoexecDir,
  kTempDir,
  kConvChar,
  kDelHeader,
  kAddHeader,
  kFileNames,
  kMaxSize,
  kMime,
  kUnknown
};

struct KeyRow {
  std::string_view name;
  Key key;
};

// Looked up in this order by their first characters; the value starts one character past the
// key (the "=" is skipped unseen).
constexpr KeyRow kKeys[] = {
    {"SOURCEDIR", Key::kSourceDir}, {"AUTOEXECDIR", Key::kAutoexecDir},
    {"XPTEMPDIR", Key::kTempDir},   {"CONVCHAR", Key::kConvChar},
    {"DELHEADER", Key::kDelHeader}, {"ADDHEADER", Key::kAddHeader},
    {"FILENAMES", Key::kFileNames}, {"MAXSIZE", Key::kMaxSize},
    {"MIME:", Key::kMime},
};

// The text from 0-based `start` to the end; empty when the text is shorter.
std::string_view Rest(std::string_view text, std::size_t start) {
  return start < text.size() ? text.substr(start) : std::string_view();
}

Key FindKey(std::string_view capitals, std::size_t& value_start) {
  for (const KeyRow& row : kKeys) {
    if (BeginsWith(capitals, row.name)) {
      value_start = row.key == Key::kMime ? row.name.size() : row.name.size() + 1;
      return row.key;
    }
  }
  return Key::kUnknown;
}

// MIME:<extension>=<content type>; false when the "=" is missing or leaves no extension.
bool AddMimeType(std::string_view line, std::string_view capitals, Settings& settings) {
  constexpr std::size_t kExtensionStart = 5;  // just after "MIME:"
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals <= kExtensionStart) return false;
  MimeTypeEntry entry;
  entry.Extension = capitals.substr(kExtensionStart, equals - kExtensionStart);
  entry.ContentType = line.substr(equals + 1);
  settings.MimeTypes.push_back(entry);
  return true;
}

std::uint8_t FileNameModeOf(std::string_view value) {
  if (value.empty()) return 0;
  if (value[0] == 'U') return 1;
  if (value[0] == 'D') return 2;
  return 0;
}

// Whether `text` holds a byte below 20h other than TAB, or DEL.
bool HoldsControlCharacter(std::string_view text) {
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
  }
  return false;
}

constexpr std::string_view kApplied;
constexpr std::string_view kUnknownKey =
    "it begins with none of the keys SOURCEDIR, AUTOEXECDIR, XPTEMPDIR, CONVCHAR, DELHEADER, "
    "ADDHEADER, FILENAMES, MAXSIZE and MIME: (nothing may stand before the key)";
constexpr std::string_view kBadMimeLine =
    "a MIME: line needs an extension and '=', as in MIME:PDF=application/pdf";
constexpr std::string_view kControlInHeader = "the ADDHEADER= value holds a control character";
constexpr std::string_view kBadMaxSize =
    "the MAXSIZE= value must be a number of kilobytes, as in MAXSIZE=20480 (0: no limit)";

// A MAXSIZE value: decimal digits only, few enough that the bytes they stand for fit.
bool ParseKilobytes(std::string_view value, std::uint64_t& kilobytes) {
  std::uint64_t number = 0;
  const char* end = value.data() + value.size();
  auto [stop, error] = std::from_chars(value.data(), end, number);
  if (value.empty() || error != std::errc() || stop != end) return false;
  if (number > std::numeric_limits<std::uint64_t>::max() / 1024) return false;
  kilobytes = number;
  return true;
}

// Applies one statement line; for a line that is no known statement or a value that cannot
// be used, why it was not applied.
std::string_view ApplyStatement(std::string_view line, Settings& settings) {
  std::string capitals = UpperText(line);
  std::size_t start = 0;
  Key key = FindKey(capitals, start);
  std::string_view upper_value = Rest(capitals, start);
  std::string_view value = Rest(line, start);
  switch (key) {
    case Key::kSourceDir:
      settings.SourceDir = AddBackslash(upper_value);
      settings.StartDir = settings.SourceDir;
      return kApplied;
    case Key::kAutoexecDir:
      settings.AutoexecDir = upper_value;
      return kApplied;
    case Key::kTempDir:
      settings.TempDir = upper_value;
      return kApplied;
    case Key::kConvChar:
      settings.ConvChar = CharConversionOf(upper_value);
      return kApplied;
    case Key::kDelHeader:
      settings.DelHeader = value;
      return kApplied;
    case Key::kAddHeader:
      // A control character (a bare LF, a NUL) would break the header the line goes into.
      if (HoldsControlCharacter(value)) return kControlInHeader;
      settings.AddHeader = value;
      return kApplied;
    case Key::kFileNames:
      settings.FileNameMode = FileNameModeOf(upper_value);
      return kApplied;
    case Key::kMaxSize:
      return ParseKilobytes(value, settings.MaxSizeKb) ? kApplied : kBadMaxSize;
    case Key::kMime:
      return AddMimeType(line, capitals, settings) ? kApplied : kBadMimeLine;
    case Key::kUnknown:
      break;
  }
  return kUnknownKey;
}

// Applies the statements up to the first unknown one; the lines after it are read, not
// applied.
ErrorCode ReadStatements(FileReader& reader, Settings& settings) {
  ErrorCode error = ErrorCode::kNone;
  int number = 0;
  while (!reader.AtEnd()) {
    std::string line = reader.ReadLine(kLineLimit);
    ++number;
    if (line.empty() || line[0] == ';' || error != ErrorCode::kNone) continue;
    if (std::string_view reason = ApplyStatement(line, settings); !reason.empty()) {
      error = ErrorCode::kUnknownCommand;
      settings.Refused = {number, line, reason};
    }
  }
  return error;
}

// The subdirectory `name` of the program directory when it exists, else empty.
std::string DefaultDirectory(FileServices& files, const std::string& program_dir,
                             std::string_view name) {
  std::string dir = program_dir + std::string(name) + "\\";
  return DirectoryExists(files, dir) ? dir : std::string();
}

// A drive root such as C:\ becomes C:, so that "<dir>\<name>" is always a path.
void DropTrailingBackslash(std::string& dir) {
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
}

}  // namespace

CharConversion CharConversionOf(std::string_view capitals) {
  if (capitals == "NO") return CharConversion::kNo;
  if (capitals == "ISO") return CharConversion::kIso;
  if (capitals == "YES") return CharConversion::kYes;
  return CharConversion::kOther;
}

ErrorCode ReadSettings(FileServices& files, Settings& settings) {
  ErrorCode error = ErrorCode::kNone;
  settings.SourceDir.clear();
  settings.Refused = {};
  settings.MaxSizeKb = kDefaultMaxSizeKb;
  std::string program_dir = DirectoryPart(files.ProgramFile());
  settings.AutoexecDir = DefaultDirectory(files, program_dir, "AUTOEXEC");
  settings.TempDir = DefaultDirectory(files, program_dir, "TEMP");

  FileReader reader(files);
  settings.OpenCode = reader.Open(program_dir + std::string(kSettingsFile));
  if (settings.OpenCode != platform::kOk) {
    error = ErrorCode::kIniUnreadable;
  } else {
    error = ReadStatements(reader, settings);
    reader.Close();
    // These two replace an unknown command: a missing directory is the graver fault.
    if (settings.SourceDir.empty() || !DirectoryExists(files, settings.SourceDir)) {
      error = ErrorCode::kBadSourceDir;
    } else if (settings.AutoexecDir.empty()) {
      error = ErrorCode::kBadAutoexecDir;
    }
  }
  DropTrailingBackslash(settings.TempDir);
  DropTrailingBackslash(settings.AutoexecDir);
  // The current drive's root (SOURCEDIR=\ or an empty value) keeps its backslash: without
  // it nothing would be left to start the selector in, and the run would offer none.
  if (settings.SourceDir != "\\") DropTrailingBackslash(settings.SourceDir);
  return error;
}

}  // namespace korvaxi
