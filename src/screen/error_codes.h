// The errors the run tells the user about in the error box, and their texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvaxi {

/// Why the choice of attachments ended early; kNone while nothing went wrong.
enum class ErrorCode : std::uint8_t {
  kNone = 0,
  kIniUnreadable = 1,   ///< KORVAXI.INI cannot be opened
  kBadSourceDir = 3,    ///< SOURCEDIR missing or no existing directory
  kBadAutoexecDir = 4,  ///< no import directory
  kPartNotCreated = 5,  ///< a part file cannot be written in the temporary directory
  kFileUnreadable = 6,  ///< the chosen file cannot be read
  kUnknownCommand = 8,  ///< a statement KORVAXI.INI does not know
};

/// One row of the error table: a code and its text in code page 437.
struct ErrorText {
  ErrorCode code;
  std::string_view message;
};

/// Every error the box can show, with its exact text.
inline constexpr ErrorText kErrorTexts[] = {
    {ErrorCode::kIniUnreadable, "INI-Datei konnte nicht gelesen werden"},
    {ErrorCode::kBadSourceDir, "fehlerhafte SOURCEDIR-Angabe"},
    {ErrorCode::kBadAutoexecDir, "fehlerhafte AUTOEXEDIR-Angabe"},
    {ErrorCode::kPartNotCreated, "Fehler beim Erstellen der Nachricht"},
    {ErrorCode::kFileUnreadable, "Fehler beim Lesen der Datei"},
    {ErrorCode::kUnknownCommand, "unbekanntes Kommando in INI-Datei"},
};

/// The text of `code` from the table; empty for kNone.
constexpr std::string_view ErrorMessage(ErrorCode code) {
  for (const ErrorText& row : kErrorTexts) {
    if (row.code == code) return row.message;
  }
  return {};
}

}  // namespace korvaxi
