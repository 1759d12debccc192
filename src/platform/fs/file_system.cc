// What every file system can do with its own primitives.
#include "platform/fs/file_system.h"

#include <memory>

namespace korvaxi::platform {

DosCode FileSystem::ReadWatched(Handle handle, void* buffer, std::size_t count, std::size_t& done,
                                ReadWatch&) {
  return Read(handle, buffer, count, done);
}

DosCode FileSystem::CopyData(Handle from, Handle to, std::uint64_t& copied) {
  copied = 0;
  auto block = std::make_unique_for_overwrite<char[]>(kCopyBlock);
  for (;;) {
    std::size_t got = 0;
    if (DosCode code = Read(from, block.get(), kCopyBlock, got)) return code;
    // A short read need not be the end (a device may deliver less); only nothing is.
    if (got == 0) return kOk;
    std::size_t put = 0;
    DosCode code = Write(to, block.get(), got, put);
    copied += put;
    if (code != kOk) return code;
    if (put < got) return DosCode(kShortWrite, code.HostError());
  }
}

}  // namespace korvaxi::platform
