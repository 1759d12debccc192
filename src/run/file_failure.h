// What stopped a step of the run that works on files: the operation, its DOS code and the
// file, so that the words to the user name the real cause instead of guessing it again.
#pragma once

#include <string>
#include <string_view>

#include "files/file_services.h"

namespace korvaxi {

/// The file operation that failed.
enum class FileAction {
  kNone,           ///< nothing failed
  kRead,           ///< opening or reading a file
  kCreate,         ///< creating a file or opening it for writing
  kWrite,          ///< writing, syncing or closing a file
  kCopy,           ///< copying `source` into `path`; the code does not tell which side failed
  kMeasure,        ///< taking a file's size
  kChanged,        ///< a file is no longer as big as when its size was taken
  kRename,         ///< giving `source` the name `path`
  kSyncDirectory,  ///< making a directory's entries durable
};

/// The first failure of a step; `action` is `kNone` while nothing failed.
struct FileFailure {
  FileAction action = FileAction::kNone;
  DosCode code = platform::kOk;
  std::string path;    ///< the file or directory, as a DOS path
  std::string source;  ///< the other file of a copy or a rename

  bool Failed() const { return action != FileAction::kNone; }
};

/// A failure of `action` on `path` with `code`; none when `code` is 0.
inline FileFailure FailureOf(FileAction action, DosCode code, std::string_view path,
                             std::string_view source = {}) {
  if (code == platform::kOk) return {};
  return {action, code, std::string(path), std::string(source)};
}

}  // namespace korvaxi
