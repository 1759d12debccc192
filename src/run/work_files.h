// The names of the run's work files in XP's temporary directory and of its output in the
// import directory, the directories anchored to the current one, and the removal of the
// work files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "files/file_services.h"

namespace korvaxi {

struct RunContext;

/// How every part file's name begins; the run deletes them all by it.
inline constexpr std::string_view kPartPrefix = "KVXMA";

/// The fixed work files in XP's temporary directory and the output in its import directory.
struct WorkFiles {
  std::string TempDir;      ///< directory of the work files, without trailing backslash
  std::string Message;      ///< KVXMMSG.TMP, XP's outgoing message
  std::string Head;         ///< KVXHEAD.TMP
  std::string Body;         ///< KVXBODY.TMP
  std::string Head1;        ///< KVXHEAD1.TMP, the header with the new LEN line
  std::string Kvx1;         ///< KVX1.MSG, only ever deleted
  std::string PartPattern;  ///< KVXMA*.*, every part file
  std::string Journal;      ///< KVXJRNL.TMP, what a delivery in progress has done

  /// The part file of attachment `number` (from 1): KVXMA<number>.TMP.
  std::string PartFile(std::uint16_t number) const;
  /// XP's message and every fixed work file above, as paths; the part files are `PartPattern`.
  std::vector<std::string> OwnFiles() const;
};

/// `directory`, one backslash and `name`.
std::string PathIn(std::string_view directory, std::string_view name);

/// Puts the current directory in front of directory settings written relative to it.
void AnchorDirectories(FileServices& files, Settings& settings);

/// The work files of `settings.TempDir`; an empty TempDir means the root of `current_drive`
/// (such as "C:").
WorkFiles MakeWorkFiles(const Settings& settings, std::string_view current_drive);

/// The output names of a box in the import directory: the file being written and the result.
struct OutputFiles {
  std::string Target;  ///< <BoxName>.TMP
  std::string Result;  ///< <BoxName>.IPS
};

/// `<box>.TMP` and `<box>.IPS` in `import_dir`.
OutputFiles MakeOutputFiles(std::string_view import_dir, std::string_view box);

/// Deletes the work files in the temporary directory; XP's message stays. Failures are
/// ignored.
void DeleteWorkFiles(RunContext& run);
/// Marks the work files that this run writes to be removed should a signal end it.
void RemoveWorkFilesOnSignal(RunContext& run);

}  // namespace korvaxi
