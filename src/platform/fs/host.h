// The host as a whole run reaches it: its files, its words for the user and the duties of the
// process, each a seam of its own.
#pragma once

#include "platform/fs/file_system.h"
#include "platform/fs/host_diagnostics.h"
#include "platform/fs/process_duties.h"

namespace korvaxi::platform {

/// All three seams in one object: the real host, and the test layers over whole runs.
class Host : public FileSystem, public HostDiagnostics, public ProcessDuties {};

}  // namespace korvaxi::platform
