// Directory searches under long names or 8.3 names, and the directory test.
#include "files/search.h"

#include "files/file_services.h"
#include "files/host_access.h"

namespace korvaxi {
namespace {

// Takes a found entry into the record; its name moves.
void TakeEntry(LongSearchRec& search, platform::EntryInfo& entry) {
  // Only the entry's own fields change here; the handle, `Required` and `LongSearchOpen` belong to
  // the running search and must outlast each entry.
  search.Attributes = entry.attr;
  search.Size = entry.size;
  search.FoundName = std::move(entry.name);
  search.HostDirectory = std::move(entry.host_dir);
  search.HostName = std::move(entry.host_name);
}

// Skips to the next entry that has every attribute bit in `required` (only a long-name
// search has any), and takes it.
DosCode TakeNextMatch(platform::FileSystem& fs, LongSearchRec& search, DosCode code,
                      platform::EntryInfo& entry) {
  // With `Required` 0 the first entry passes at once. With 0x10, an entry of attribute 0x20 is
  // skipped and one of 0x30 is taken. A failing code ends the loop and goes back to the caller.
  while (code == platform::kOk && (entry.attr & search.Required) != search.Required)
    code = fs.FindNext(search.SearchHandle, entry);
  // On failure the record keeps the entry it held before, so the fields count only after `kOk`.
  if (code == platform::kOk) TakeEntry(search, entry);
  return code;
}

}  // namespace

DosCode FindFirstLong(FileServices& files, std::string_view path, std::uint16_t mask,
                      LongSearchRec& search) {
  // An empty path has no first character to read, so NUL stands in as the drive letter.
  bool long_names = DriveHasLongNames(files, path.empty() ? '\0' : path[0]);
  // A record reused without its close gives back what its last search held.
  FindCloseLong(files, search);
  // The mask's high byte names the bits an entry must have, its low byte goes to the host: 0x1037
  // gives `Required` 0x10 and a host mask of 0x37. Under 8.3 names the high byte is dropped.
  search.Required = long_names ? static_cast<std::uint8_t>(mask >> 8) : 0;
  platform::FileSystem& fs = HostAccess::Fs(files);
  platform::EntryInfo entry;
  DosCode code = fs.FindFirst(path, static_cast<std::uint8_t>(mask & 0xFF), long_names,
                              search.SearchHandle, entry);
  // Set before entries are skipped, so it can be true although no match follows; the handle then
  // stays open until `FindCloseLong`.
  search.LongSearchOpen = long_names && search.SearchHandle >= 0;
  return TakeNextMatch(fs, search, code, entry);
}

DosCode ListEntriesLong(FileServices& files, std::string_view path,
                        platform::HostListing& listing) {
  bool long_names = DriveHasLongNames(files, path.empty() ? '\0' : path[0]);
  return HostAccess::Fs(files).ListEntries(path, long_names, listing);
}

DosCode ListListedEntriesLong(FileServices& files, std::string_view host_dir,
                              std::string_view host_name, bool long_names,
                              platform::HostListing& listing) {
  return HostAccess::Fs(files).ListListedEntries(host_dir, host_name, long_names, listing);
}

DosCode FindNextLong(FileServices& files, LongSearchRec& search) {
  // A record never opened, or already closed, reports the end without asking the host.
  if (search.SearchHandle < 0) return platform::kNoMoreFiles;
  platform::FileSystem& fs = HostAccess::Fs(files);
  platform::EntryInfo entry;
  return TakeNextMatch(fs, search, fs.FindNext(search.SearchHandle, entry), entry);
}

void FindCloseLong(FileServices& files, LongSearchRec& search) {
  if (search.SearchHandle >= 0) HostAccess::Fs(files).FindClose(search.SearchHandle);
  // The reset makes a second close skip the host, and `FindFirstLong` relies on that for fresh
  // records.
  search.SearchHandle = -1;
  search.LongSearchOpen = false;
}

bool DirectoryExists(FileServices& files, std::string_view path) {
  platform::EntryInfo info;
  // The status asked for is that of the directory's own "." entry: "C:\XP" and "C:\XP\" both
  // become "C:\XP\.".
  return files.Status(AddBackslash(path) + ".", info) == platform::kOk &&
         (info.attr & platform::kAttrDirectory) != 0;
}

std::vector<platform::EntryInfo> FindEntries(FileServices& files, std::string_view pattern) {
  platform::FileSystem& fs = HostAccess::Fs(files);
  std::vector<platform::EntryInfo> entries;
  platform::Handle search = -1;
  platform::EntryInfo entry;
  // A failed first search yields an empty list, whatever the code was.
  if (fs.FindFirst(pattern, 0x3F, false, search, entry) != platform::kOk) return entries;
  do {
    entries.push_back(entry);
  } while (fs.FindNext(search, entry) == platform::kOk);
  fs.FindClose(search);
  return entries;
}

}  // namespace korvaxi
