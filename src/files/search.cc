// Directory searches under long names or 8.3 names, and the directory test.
#include "files/file_services.h"

namespace korvaxi {
namespace {

// Takes a found entry into the record.
void TakeEntry(LongSearchRec& search, const platform::EntryInfo& entry) {
  search.Attributes = entry.attr;
  search.Size = entry.size;
  search.FoundName = entry.name;
}

// The next entry of the long-name search that has every attribute bit in `required`.
std::uint16_t NextWithRequired(FileServices& files, LongSearchRec& search, std::uint16_t code,
                               platform::EntryInfo& entry) {
  while (code == 0 && (entry.attr & search.required) != search.required)
    code = files.fs.FindNext(search.SearchHandle, entry);
  return code;
}

}  // namespace

void FindFirstLong(FileServices& files, std::string_view path, std::uint16_t mask,
                   LongSearchRec& search) {
  // A record reused without its close gives back what its last search held.
  if (search.LongSearchOpen) files.fs.FindClose(search.SearchHandle);
  if (search.dos_search >= 0) files.fs.FindClose(search.dos_search);
  search.dos_search = -1;
  search.LongSearchOpen = false;
  search.required = static_cast<std::uint8_t>(mask >> 8);
  std::string copy(path);
  platform::EntryInfo entry;
  auto allowed = static_cast<std::uint8_t>(mask & 0xFF);
  if (DriveHasLongNames(files, copy.empty() ? '\0' : copy[0])) {
    platform::Handle handle = -1;
    std::uint16_t code = files.fs.FindFirst(copy, allowed, true, handle, entry);
    search.SearchHandle = handle;
    code = NextWithRequired(files, search, code, entry);
    files.DosResult = code;
    search.LongSearchOpen = handle >= 0;
    if (code == 0) TakeEntry(search, entry);
    return;
  }
  platform::Handle handle = -1;
  files.DosResult = files.fs.FindFirst(copy, allowed, false, handle, entry);
  search.dos_search = handle;
  if (files.DosResult == 0) TakeEntry(search, entry);
}

void FindNextLong(FileServices& files, LongSearchRec& search) {
  platform::EntryInfo entry;
  if (search.LongSearchOpen) {
    files.DosResult =
        NextWithRequired(files, search, files.fs.FindNext(search.SearchHandle, entry), entry);
  } else if (search.dos_search >= 0) {
    files.DosResult = files.fs.FindNext(search.dos_search, entry);
  } else {
    files.DosResult = platform::kNoMoreFiles;
  }
  if (files.DosResult == 0) TakeEntry(search, entry);
}

void FindCloseLong(FileServices& files, LongSearchRec& search) {
  if (search.LongSearchOpen) {
    files.fs.FindClose(search.SearchHandle);
    files.DosResult = 0;
    search.LongSearchOpen = false;
    search.SearchHandle = -1;
    return;
  }
  // A DOS search holds nothing the caller sees; only the host's state is released.
  if (search.dos_search >= 0) files.fs.FindClose(search.dos_search);
  search.dos_search = -1;
}

bool DirectoryExists(FileServices& files, std::string_view path) {
  std::string test = AddBackslash(path) + ".";
  platform::EntryInfo info;
  std::uint16_t code = files.fs.Stat(test, info);
  std::uint8_t attr = code == 0 ? info.attr : 0;
  if (DriveHasLongNames(files, test[0])) {
    files.IoError = code;
    files.DosResult = 0;
  } else {
    files.DosResult = code;
    CaptureIoError(files);
  }
  return files.DosResult == 0 && files.IoError == 0 && (attr & platform::kAttrDirectory) != 0;
}

}  // namespace korvaxi
