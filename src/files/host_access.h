// The host behind `FileServices`, for the file services' own code only: the rooms above reach
// files through the reader, the writer, the searches and the services' own operations.
#pragma once

#include "files/file_services.h"

namespace korvaxi {

struct HostAccess {
  static platform::FileSystem& Fs(FileServices& files) { return files.fs_; }
};

}  // namespace korvaxi
