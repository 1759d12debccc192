// A host that hands every call of its three seams to another one; test layers derive from it
// and override only the calls they change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/host.h"
#include "platform/fs/host_listing.h"

namespace korvaxi::testing {

// Hands each call on with its arguments unchanged and returns the inner result as it is, so a
// layer that overrides nothing adds nothing to these calls. A base class method that is not
// overridden here runs on this object, and the virtual calls it makes reach a derived layer's
// overrides first.
class ForwardingFileSystem : public platform::Host {
 public:
  using DosCode = platform::DosCode;
  using Handle = platform::Handle;

  // Keeps a reference and takes no ownership: `inner` must outlive this object. A layer is itself
  // a Host, so layers can be stacked by passing one as the `inner` of the next.
  explicit ForwardingFileSystem(platform::Host& inner) : inner_(inner) {}

  DosCode Open(std::string_view path, platform::OpenKind kind, Handle& handle) override {
    return inner_.Open(path, kind, handle);
  }
  // Takes directory and name apart and goes straight to the inner host, not through `Open` of this
  // object. A layer that changes opens has to override both to catch both.
  DosCode OpenListed(std::string_view host_dir, std::string_view host_name,
                     Handle& handle) override {
    return inner_.OpenListed(host_dir, host_name, handle);
  }
  // `done` is filled by the inner host directly. A layer that shortens `count` or fails early must
  // see to it that `done` still tells the bytes really read.
  DosCode Read(Handle handle, void* buffer, std::size_t count, std::size_t& done) override {
    return inner_.Read(handle, buffer, count, done);
  }
  // ReadWatched is not handed on: the base class reads through `Read`, so that every layer
  // that changes reads sees watched ones too.
  DosCode StampOf(Handle handle, platform::FileStamp& stamp) override {
    return inner_.StampOf(handle, stamp);
  }
  DosCode Write(Handle handle, const void* buffer, std::size_t count, std::size_t& done) override {
    return inner_.Write(handle, buffer, count, done);
  }
  // The inner host copies by itself, so the bytes pass neither `Read` nor `Write` of a derived
  // layer. A layer that counts or cuts writes must override this call too, or copied data escapes
  // it.
  DosCode CopyData(Handle from, Handle to, std::uint64_t& copied) override {
    return inner_.CopyData(from, to, copied);
  }
  DosCode Sync(Handle handle) override { return inner_.Sync(handle); }
  DosCode Close(Handle handle) override { return inner_.Close(handle); }
  DosCode Delete(std::string_view path) override { return inner_.Delete(path); }
  DosCode Replace(std::string_view from, std::string_view to) override {
    return inner_.Replace(from, to);
  }
  DosCode SyncDirectory(std::string_view directory) override {
    return inner_.SyncDirectory(directory);
  }
  DosCode LockDirectory(std::string_view directory) override {
    return inner_.LockDirectory(directory);
  }
  // Unlike `LockDirectory`, this gives out a handle. It is the inner host's own, and goes back to
  // it unchanged in `UnlockDirectory` and `DirectoryReplaced`.
  DosCode WaitForDirectoryLock(std::string_view directory, Handle& lock) override {
    return inner_.WaitForDirectoryLock(directory, lock);
  }
  platform::LockHolder HolderOfLock(std::string_view directory) override {
    return inner_.HolderOfLock(directory);
  }
  void UnlockDirectory(Handle lock) override { inner_.UnlockDirectory(lock); }
  bool DirectoryReplaced(Handle lock) override { return inner_.DirectoryReplaced(lock); }
  void RemoveOnSignal(std::string_view path) override { inner_.RemoveOnSignal(path); }
  DosCode StatListed(std::string_view host_dir, std::string_view host_name,
                     platform::EntryInfo& info) override {
    return inner_.StatListed(host_dir, host_name, info);
  }
  DosCode Stat(std::string_view path, platform::EntryInfo& info) override {
    return inner_.Stat(path, info);
  }
  // `search` belongs to the inner host, so a layer that answers this call itself must also answer
  // `FindNext` and `FindClose` for its handles.
  DosCode FindFirst(std::string_view pattern, std::uint8_t allowed, bool long_names, Handle& search,
                    platform::EntryInfo& entry) override {
    return inner_.FindFirst(pattern, allowed, long_names, search, entry);
  }
  DosCode ListEntries(std::string_view pattern, bool long_names,
                      platform::HostListing& listing) override {
    return inner_.ListEntries(pattern, long_names, listing);
  }
  DosCode ListListedEntries(std::string_view host_dir, std::string_view host_name, bool long_names,
                            platform::HostListing& listing) override {
    return inner_.ListListedEntries(host_dir, host_name, long_names, listing);
  }
  DosCode FindNext(Handle search, platform::EntryInfo& entry) override {
    return inner_.FindNext(search, entry);
  }
  void FindClose(Handle search) override { inner_.FindClose(search); }
  bool HasLongNames(char drive) override { return inner_.HasLongNames(drive); }
  bool DriveExists(char drive) override { return inner_.DriveExists(drive); }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  std::string ProgramFile() override { return inner_.ProgramFile(); }
  std::string DosPathOfHost(std::string_view host_path) override {
    return inner_.DosPathOfHost(host_path);
  }
  std::vector<std::string> TypeTables() override { return inner_.TypeTables(); }
  std::string WhyUnusable(std::string_view path, platform::Need need) override {
    return inner_.WhyUnusable(path, need);
  }
  std::string HostPathOf(std::string_view path) override { return inner_.HostPathOf(path); }
  std::string WhyListedUnreadable(std::string_view host_dir, std::string_view host_name) override {
    return inner_.WhyListedUnreadable(host_dir, host_name);
  }

 protected:
  // Protected, so that an override can do its change and then call the inner host directly.
  platform::Host& inner_;
};

}  // namespace korvaxi::testing
