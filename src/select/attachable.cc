#include "select/attachable.h"

#include "files/file_reader.h"
#include "files/long_files.h"

namespace korvaxi {
namespace {

// The open the encoder makes: the listed host file, or by its path once it is a plain file.
DosCode OpenAsEncoderWill(FileServices& files, FileReader& reader, const std::string& path,
                          const std::string& host_dir, const std::string& host_name) {
  if (!host_name.empty()) return reader.OpenListed(host_dir, host_name);
  platform::EntryInfo info;
  if (DosCode code = files.Status(path, info)) return code;
  if (!info.regular) return platform::kAccessDenied;
  return OpenLongFile(reader, path);
}

bool IsNotFound(DosCode code) {
  return code == platform::kFileNotFound || code == platform::kPathNotFound;
}

}  // namespace

Unattachable WhyUnattachable(FileServices& files, const std::string& path,
                             const std::string& host_dir, const std::string& host_name) {
  DosCode opened = platform::kOk;
  {
    FileReader reader(files);
    opened = OpenAsEncoderWill(files, reader, path, host_dir, host_name);
  }
  if (opened == platform::kOk) return Unattachable::kNone;
  // What stands at the name now tells why; the link itself is looked at, not its target.
  platform::EntryInfo info;
  DosCode looked =
      host_name.empty() ? files.Status(path, info) : files.StatusListed(host_dir, host_name, info);
  if (IsNotFound(looked)) return Unattachable::kGone;
  if (looked != platform::kOk) return Unattachable::kUnreadable;
  if (info.link && IsNotFound(opened)) return Unattachable::kBrokenLink;
  if ((info.attr & platform::kAttrDirectory) != 0) return Unattachable::kDirectory;
  if (!info.regular) return Unattachable::kNotPlainFile;
  if (opened == platform::kAccessDenied) return Unattachable::kNoPermission;
  if (IsNotFound(opened)) return Unattachable::kGone;
  return Unattachable::kUnreadable;
}

std::string_view UnattachableText(Unattachable why) {
  switch (why) {
    case Unattachable::kNone:
      return {};
    case Unattachable::kGone:
      return "Die Datei gibt es nicht mehr.";
    case Unattachable::kBrokenLink:
      return "Die Verkn\x81pfung f\x81hrt zu keiner Datei.";
    case Unattachable::kNoPermission:
      return "Die Datei darf nicht gelesen werden (keine Leseberechtigung).";
    case Unattachable::kNotPlainFile:
      return "Das ist keine gew\x94hnliche Datei (eine Pipe, ein Ger\x84t oder ein Socket).";
    case Unattachable::kDirectory:
      return "Hier steht jetzt ein Verzeichnis, keine Datei.";
    case Unattachable::kUnreadable:
      return "Die Datei l\x84\xE1t sich nicht \x94"
             "ffnen.";
  }
  return {};
}

}  // namespace korvaxi
