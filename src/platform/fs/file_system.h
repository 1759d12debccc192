// The file side of the host layer: everything the program does with files and directories,
// spoken in DOS paths (drive letter, colon, backslashes, names in code page 437) and DOS error
// numbers. The host's words for the user are in host_diagnostics.h, the duties of the
// process (locks, work files a signal removes) in process_duties.h, all three together in
// host.h. `PosixFileSystem` is the real one; tests wrap it to inject faults or record calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/dos_errors.h"

namespace korvaxi::platform {

class HostListing;

/// DOS attribute bits.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolume = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

enum class OpenKind {
  kRead,       ///< an existing file, for reading
  kReadOwn,    ///< an existing file for reading, never through a link at its name (the program's
               ///< own files, which a link planted in their place would swap for another)
  kCreate,     ///< a new file for writing, or an existing one emptied
  kAppend,     ///< an existing file for writing at its end
  kCreateNew,  ///< a new file that nobody else holds open: what stands at the name is removed
               ///< first (another program may still be writing into it), then the file is
               ///< created, and only if no other one took the name meanwhile
};

/// What a search or a status query reports about one entry.
struct EntryInfo {
  std::string name;  ///< code page 437; long name or 8.3 form, as the search was asked
  std::uint8_t attr = 0;
  std::uint64_t size = 0;
  bool regular = false;  ///< a plain file (not a directory, FIFO, device or socket)
  bool link = false;     ///< the name itself is a symbolic link (`regular` tells its target)
  /// Where a search found the entry, so that it can be opened as that very file later
  /// (`OpenListed`) instead of by a shown or 8.3 form that may stand for another one: the
  /// searched directory and the entry's own name there, as the host spells them. Searches
  /// fill both; ".." names the searched directory's parent.
  std::string host_dir;
  std::string host_name;
  std::uint64_t names = 0;   ///< how many names the entry has (more than one: hard links)
  std::uint64_t device = 0;  ///< with `inode`, which entry this is on the host; 0 when unknown
  std::uint64_t inode = 0;
};

/// Whether two status queries found the same entry (through any names or links).
inline bool SameEntry(const EntryInfo& a, const EntryInfo& b) {
  return a.inode != 0 && a.device == b.device && a.inode == b.inode;
}

/// What shows that an open file changed, or that a name now stands for another file: its
/// size, the time it was last written (which a program can set back: `touch -r`, `cp -p`,
/// `rsync -t`), the time its bytes or status last changed (which none can) and which file
/// it is on the host.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  ///< nanoseconds since the host's epoch
  std::int64_t changed_ns = 0;   ///< nanoseconds since the host's epoch
  std::uint64_t device = 0;      ///< with `inode`, which file this is on the host
  std::uint64_t inode = 0;
  std::uint64_t names = 0;  ///< how many names the file has; 0 once it lost the last one
  bool operator==(const FileStamp&) const = default;
};

/// Whether an open file is as it was at `opened`. A file that lost its last name meanwhile
/// (another one renamed over it, or it was deleted) has a new change time for that alone;
/// with its size and time of writing as they were, its bytes are taken as unchanged.
inline bool UnchangedSince(const FileStamp& opened, const FileStamp& now) {
  if (now.size != opened.size || now.modified_ns != opened.modified_ns ||
      now.device != opened.device || now.inode != opened.inode) {
    return false;
  }
  return now.changed_ns == opened.changed_ns || (opened.names > 0 && now.names == 0);
}

/// The program's side of a read that runs on a thread of the host layer's own: the program's
/// thread waits in `Wait` while the reading thread reads, and that thread calls `Wake` once
/// its read has ended.
class ReadWatch {
 public:
  /// Waits until `Wake` has been called (a call before the wait counts): true; or until the
  /// user gives the read up: false.
  virtual bool Wait() = 0;
  /// Ends the current or the next `Wait`; called from the reading thread.
  virtual void Wake() = 0;

 protected:
  ~ReadWatch() = default;
};

/// Handle of an open file or a running search; negative is none.
using Handle = int;

/// The block size in which bulk data moves between files.
inline constexpr std::size_t kCopyBlock = 1 << 20;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens `path`; on success `handle` is set.
  virtual DosCode Open(std::string_view path, OpenKind kind, Handle& handle) = 0;
  /// Reads up to `count` bytes; `done` is what arrived (0 at the end of the file).
  virtual DosCode Read(Handle handle, void* buffer, std::size_t count, std::size_t& done) = 0;
  /// Reads like `Read` while `watch` waits, so that the user can give up a read that the host
  /// never ends (a stalled network file): that gives `kReadGivenUp`, and the handle is then
  /// only to be closed. A file read so is read so throughout. The default reads on the
  /// caller's thread, without waiting.
  virtual DosCode ReadWatched(Handle handle, void* buffer, std::size_t count, std::size_t& done,
                              ReadWatch& watch);
  /// The size, the last changes and the identity of the open file `handle`.
  virtual DosCode StampOf(Handle handle, FileStamp& stamp) = 0;
  /// Writes `count` bytes; `done` is what was written (short when the disk is full: the code
  /// is then 0 with the host's reason beside it).
  virtual DosCode Write(Handle handle, const void* buffer, std::size_t count,
                        std::size_t& done) = 0;
  /// Appends what is left of `from` (from its position to its end) to `to`; `copied` is
  /// what arrived. A short copy onto a full disk gives 101. The default moves large blocks
  /// through `Read` and `Write`; a host may let its kernel copy instead.
  virtual DosCode CopyData(Handle from, Handle to, std::uint64_t& copied);
  /// Opens for reading the entry `host_name` of `host_dir`, exactly as a search reported
  /// them; like `Open` with `kRead`, a file that is not a plain file is refused.
  virtual DosCode OpenListed(std::string_view host_dir, std::string_view host_name,
                             Handle& handle) = 0;
  /// Flushes the file's bytes to the medium.
  virtual DosCode Sync(Handle handle) = 0;
  virtual DosCode Close(Handle handle) = 0;

  virtual DosCode Delete(std::string_view path) = 0;
  /// Gives `from` the name `to`, replacing an existing `to` in one step.
  virtual DosCode Replace(std::string_view from, std::string_view to) = 0;
  /// Makes the entries of a directory durable (after a rename into it).
  virtual DosCode SyncDirectory(std::string_view directory) = 0;

  /// Status of one entry; `info.name` is its name as the host spells it, in code page 437.
  virtual DosCode Stat(std::string_view path, EntryInfo& info) = 0;
  /// The status of the entry `host_name` of `host_dir`, exactly as a search reported them,
  /// as `Stat` tells it: a link is told as a link, with its target's kind.
  virtual DosCode StatListed(std::string_view host_dir, std::string_view host_name,
                             EntryInfo& info) = 0;

  /// Starts a search for `pattern` (a directory and a DOS wildcard name). With `long_names`
  /// the entries come under their long names, otherwise under their 8.3 forms. Entries whose
  /// attributes hold bits outside `allowed` (hidden, system, directory, volume) are skipped.
  virtual DosCode FindFirst(std::string_view pattern, std::uint8_t allowed, bool long_names,
                            Handle& search, EntryInfo& entry) = 0;
  /// Reads at once every entry that a search for `pattern` finds, of every kind, into
  /// `listing`, in the directory's own order: names and whether each is a directory now,
  /// the rest of each entry's status when it is asked for (`HostListing`). Codes as
  /// `FindFirst` gives them; an empty listing is not found (2, or 18 under 8.3 forms).
  virtual DosCode ListEntries(std::string_view pattern, bool long_names, HostListing& listing) = 0;
  /// The same for every entry of the directory `host_name` of `host_dir`, that very
  /// directory as a search reported them, like `ListEntries` with "*.*" there.
  virtual DosCode ListListedEntries(std::string_view host_dir, std::string_view host_name,
                                    bool long_names, HostListing& listing) = 0;
  /// The next entry of a search; 18 when there are no more.
  virtual DosCode FindNext(Handle search, EntryInfo& entry) = 0;
  virtual void FindClose(Handle search) = 0;

  /// Whether the drive offers long names; false for an unmapped letter.
  virtual bool HasLongNames(char drive) = 0;
  /// Whether the letter is a mapped drive (its medium may still be missing).
  virtual bool DriveExists(char drive) = 0;
  /// The current drive and directory, such as C:\HOME\ANN (a root is C:\).
  virtual std::string CurrentDirectory() = 0;
  /// The program file's full DOS path, as it was started.
  virtual std::string ProgramFile() = 0;
  /// The DOS path under which the drive map reaches the absolute host path `host_path`
  /// (its last part as a long name); empty when no drive holds it.
  virtual std::string DosPathOfHost(std::string_view /*host_path*/) { return {}; }
  /// The host paths of the system's tables of content types by file extension (in the form
  /// of mime.types), in the order they are looked in; none by default.
  virtual std::vector<std::string> TypeTables() { return {}; }
};

}  // namespace korvaxi::platform
