// The configuration of one run from KORVAXI.INI beside the program file (the dialog colours
// from XP's colour file are in colours.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/type_table.h"
#include "files/file_services.h"
#include "screen/error_codes.h"
#include "text/short_text.h"

namespace korvaxi {

/// The configuration file, in the program's directory.
inline constexpr std::string_view kSettingsFile = "KORVAXI.INI";

/// How much of a line of KORVAXI.INI or of XP's colour file is read; the rest of a longer
/// line is skipped.
inline constexpr std::size_t kLineLimit = 255;

/// What CONVCHAR asks of the message text; what each value means for the message is tabled
/// once, in `RulesOf` (run/conversion_rules.h).
enum class CharConversion {
  kOther,  ///< any other value, or none: the text is copied as it is
  kNo,     ///< NO: the text is copied as it is, and a declared ISO-8859-1 stays declared
  kIso,    ///< ISO: the text is converted to ISO-8859-1
  kYes,    ///< YES: the text is converted to 7-bit ASCII
};

/// The conversion that a CONVCHAR value in capitals names.
CharConversion CharConversionOf(std::string_view capitals);

/// One row of the content-type table: a file extension and its MIME type.
struct MimeTypeEntry {
  ShortText<3> Extension;     ///< upper case
  ShortText<64> ContentType;  ///< as written in the file
};

/// The first statement of KORVAXI.INI that was not applied (the lines after it are not
/// applied either), to tell the user which line to mend.
struct RefusedStatement {
  int Line = 0;             ///< 1-based line number; 0 when every statement was applied
  std::string Text;         ///< the line as read
  std::string_view Reason;  ///< why it was not applied
};

/// The size in kilobytes that a message may have before Esc asks whether to send it, unless
/// MAXSIZE says otherwise: 20 MB.
inline constexpr std::uint64_t kDefaultMaxSizeKb = 20480;

/// The run's configuration from KORVAXI.INI, read once at start-up.
struct Settings {
  /// The SOURCEDIR statement without a trailing backslash; \\, the current drive's root,
  /// keeps its one.
  std::string SourceDir;
  std::string StartDir;     ///< where each selector starts; ends with a backslash
  std::string AutoexecDir;  ///< XP's import directory, no trailing backslash
  std::string TempDir;      ///< XP's temporary directory, no trailing backslash
  CharConversion ConvChar = CharConversion::kOther;  ///< from the CONVCHAR value
  ShortText<255> DelHeader;                          ///< header line to drop, as written
  ShortText<255> AddHeader;                          ///< header line to add, as written
  std::uint8_t FileNameMode = 0;                     ///< 0 as found, 1 capitals, 2 small letters
  std::vector<MimeTypeEntry> MimeTypes;              ///< in file order
  /// MAXSIZE: the size in kilobytes above which Esc asks before the message is sent; 0 for
  /// no limit.
  std::uint64_t MaxSizeKb = kDefaultMaxSizeKb;
  RefusedStatement Refused;  ///< the first statement not applied, if any
  /// The system's content types, for files that no MIME: line names (not from KORVAXI.INI:
  /// the run reads them with `ReadTypeTables`).
  TypeTable SystemTypes;
  DosCode OpenCode = platform::kOk;  ///< why KORVAXI.INI did not open, for kIniUnreadable
};

/// Reads KORVAXI.INI beside the program into `settings`; returns what was wrong with it
/// (kIniUnreadable, kBadSourceDir, kBadAutoexecDir, kUnknownCommand) or kNone.
ErrorCode ReadSettings(FileServices& files, Settings& settings);

}  // namespace korvaxi
