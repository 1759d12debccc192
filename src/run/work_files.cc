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
  work.Message = PathIn(work.TempDir, "KVXMMSG.TMP");
  work.Head = PathIn(work.TempDir, "KVXHEAD.TMP");
  work.Body = PathIn(work.TempDir, "KVXBODY.TMP");
  work.Head1 = PathIn(work.TempDir, "KVXHEAD1.TMP");
  work.Kvx1 = PathIn(work.TempDir, "KVX1.MSG");
  work.PartPattern = PathIn(work.TempDir, std::string(kPartPrefix) + "*.*");
  work.Journal = PathIn(work.TempDir, "KVXJRNL.TMP");
  return work;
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
  for (const std::string* path : {&run.work.Head, &run.work.Body, &run.work.Head1}) {
    run.files.RemoveOnSignal(*path);
  }
}

void DeleteWorkFiles(RunContext& run) {
  FileServices& files = run.files;
  const WorkFiles& work = run.work;
  for (const std::string* path : {&work.Kvx1, &work.Body, &work.Head, &work.Head1}) {
    files.Delete(*path);
  }
  for (const platform::EntryInfo& entry : FindEntries(files, work.PartPattern)) {
    files.Delete(PathIn(work.TempDir, entry.name));
  }
}

}  // namespace korvaxi
