// Long names and 8.3 names: the full path of a name, the drive's long-name support, and
// names made valid for a drive without long names.
#pragma once

#include <string>
#include <string_view>

#include "platform/fs/dos_errors.h"

namespace korvaxi {

class FileServices;
class FileReader;
class FileWriter;

/// Whether the drive `letter` offers long names.
bool DriveHasLongNames(FileServices& files, char letter);
/// The full drive-and-directory path of `name`, keeping the caller's letter case where it can.
std::string FullPath(FileServices& files, std::string_view name);
/// Turns a file name (without directory) into a valid 8.3 name, in place: the name a file
/// created on a drive without long names gets ("Jahresbericht 2004.doc" as JAHR2004.DOC).
/// It need not be unique, as DOS creates over a file of that name. The 8.3 forms under
/// which the host lists existing long names are another rule (`platform::ShortForms`):
/// each must tell one entry from the others in its directory, so they are numbered.
void MakeShortName(std::string& name);
/// Removes / * ? " < > and every colon past the drive's from `path`, in place.
void StripInvalidChars(std::string& path);

/// Opens `name` for reading under the long-name rules: full path, 8.3 names on drives
/// without long names.
platform::DosCode OpenLongFile(FileReader& file, std::string_view name);
/// Creates `name` for writing under the long-name rules, invalid characters removed.
platform::DosCode OpenLongFile(FileWriter& file, std::string_view name);
/// The same, as a new file that nobody else holds open (`FileWriter::CreateNew`).
platform::DosCode OpenNewLongFile(FileWriter& file, std::string_view name);

}  // namespace korvaxi
