#include "run/work_files.h"

#include <string>

#include "files/file_services.h"
#include "run/run_context.h"
#include "run/run_state.h"

namespace korvaxi {

std::string PathIn(std::string_view directory, std::string_view name) {
  std::string path(directory);
  path += '\\';
  path += name;
  return path;
}

namespace {

// What the run does with a fixed work file at its end and when a signal ends it.
enum class Duty {
  kNone,     ///< not the run's to remove there: XP's message, the delivery's journal
  kDelete,   ///< deleted, a leftover of an earlier program; this run never writes it
  kScratch,  ///< written by the run: deleted at its end, and removed should a signal end it
};

// The one list of the fixed work files: where each one's path is kept, its name in the
// temporary directory, and its duty.
struct WorkFileEntry {
  std::string WorkFiles::*path;
  std::string_view name;
  Duty duty;
};
constexpr WorkFileEntry kWorkFileTable[] = {
    {&WorkFiles::Message, "KVXMMSG.TMP", Duty::kNone},
    {&WorkFiles::Kvx1, "KVX1.MSG", Duty::kDelete},
    {&WorkFiles::Body, "KVXBODY.TMP", Duty::kScratch},
    {&WorkFiles::Head, "KVXHEAD.TMP", Duty::kScratch},
    {&WorkFiles::Head1, "KVXHEAD1.TMP", Duty::kScratch},
    {&WorkFiles::Journal, "KVXJRNL.TMP", Duty::kNone},
};

// A directory written relative to the current directory (TEMP, .\TEMP, \XP\TEMP), anchored
// there as XP means it. The long-name opening expands a path with leading dots from the
// drive's root, so without this the part files and the result would land elsewhere than
// the work files and be lost.
std::string Anchored(std::string_view current, const std::string& dir) {
  if (dir.empty() || (dir.size() >= 2 && dir[1] == ':')) return dir;
  if (dir[0] == '\\') return std::string(current.substr(0, 2)) + dir;
  return AddBackslash(current) + dir;
}

}  // namespace

void AnchorDirectories(FileServices& files, Settings& settings) {
  std::string current = files.CurrentDirectory();
  for (std::string* dir :
       {&settings.SourceDir, &settings.StartDir, &settings.AutoexecDir, &settings.TempDir}) {
    *dir = Anchored(current, *dir);
  }
}

WorkFiles MakeWorkFiles(const Settings& settings, std::string_view current_drive) {
  WorkFiles work;
  // Without a temporary directory the work files lie in the current drive's root.
  work.TempDir = settings.TempDir.empty() ? std::string(current_drive) : settings.TempDir;
  for (const WorkFileEntry& entry : kWorkFileTable)
    work.*entry.path = PathIn(work.TempDir, entry.name);
  work.PartPattern = PathIn(work.TempDir, std::string(kPartPrefix) + "*.*");
  return work;
}

std::vector<std::string> WorkFiles::OwnFiles() const {
  std::vector<std::string> paths;
  for (const WorkFileEntry& entry : kWorkFileTable) paths.push_back(this->*entry.path);
  return paths;
}

std::string WorkFiles::PartFile(std::uint16_t number) const {
  std::string name(kPartPrefix);
  name += std::to_string(number);
  name += ".TMP";
  return PathIn(TempDir, name);
}

OutputFiles MakeOutputFiles(std::string_view import_dir, std::string_view box) {
  std::string name(box);
  return {PathIn(import_dir, name + ".TMP"), PathIn(import_dir, name + ".IPS")};
}

void RemoveWorkFilesOnSignal(RunContext& run) {
  for (const WorkFileEntry& entry : kWorkFileTable) {
    if (entry.duty == Duty::kScratch) run.files.RemoveOnSignal(run.work.*entry.path);
  }
}

void DeleteWorkFiles(RunContext& run) {
  FileServices& files = run.files;
  const WorkFiles& work = run.work;
  for (const WorkFileEntry& entry : kWorkFileTable) {
    if (entry.duty != Duty::kNone) files.Delete(work.*entry.path);
  }
  for (const platform::EntryInfo& entry : FindEntries(files, work.PartPattern)) {
    files.Delete(PathIn(work.TempDir, entry.name));
  }
}

}  // namespace korvaxi
