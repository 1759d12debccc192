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

void AnchorDirectories(platform::FileSystem& fs, Settings& settings) {
  std::string current = fs.CurrentDirectory();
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
  work.PartPattern = PathIn(work.TempDir, "KVXMA*.*");
  return work;
}

OutputFiles MakeOutputFiles(std::string_view import_dir, std::string_view box) {
  std::string name(box);
  return {PathIn(import_dir, name + ".TMP"), PathIn(import_dir, name + ".IPS")};
}

std::vector<platform::EntryInfo> FindEntries(platform::FileSystem& fs, std::string_view pattern) {
  std::vector<platform::EntryInfo> entries;
  platform::Handle search = -1;
  platform::EntryInfo entry;
  if (fs.FindFirst(pattern, 0x3F, false, search, entry) != platform::kOk) return entries;
  do {
    entries.push_back(entry);
  } while (fs.FindNext(search, entry) == platform::kOk);
  fs.FindClose(search);
  return entries;
}

void RemoveWorkFilesOnSignal(RunContext& run) {
  for (const std::string* path : {&run.work.Head, &run.work.Body, &run.work.Head1}) {
    run.files.fs.RemoveOnSignal(*path);
  }
}

void DeleteWorkFiles(RunContext& run, bool include_message) {
  platform::FileSystem& fs = run.files.fs;
  const WorkFiles& work = run.work;
  for (const std::string* path : {&work.Kvx1, &work.Body, &work.Head, &work.Head1}) {
    fs.Delete(*path);
  }
  if (include_message) fs.Delete(work.Message);
  for (const platform::EntryInfo& entry : FindEntries(fs, work.PartPattern)) {
    fs.Delete(PathIn(work.TempDir, entry.name));
  }
  run.files.IoError = 0;
  run.files.DosResult = 0;
}

}  // namespace korvaxi
