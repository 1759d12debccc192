// The host's words for the user: why a path cannot be used, and where it leads on the host.
#pragma once

#include <string>
#include <string_view>

namespace korvaxi::platform {

/// What a caller needs of a path, for `WhyUnusable`.
enum class Need {
  kReadableFile,  ///< an existing plain file that can be read
  kWritableFile,  ///< a plain file that can be created or written
  kDirectory,     ///< an existing directory
  kMappedDrive,   ///< a drive that is mapped to a host directory; the path itself may be anything
};

/// The lines for standard error that say, in host terms, what the user should fix.
class HostDiagnostics {
 public:
  virtual ~HostDiagnostics() = default;

  /// Why `path` cannot serve as `need`, in words for the user: the host path and the host's
  /// reason, or the drive that is not mapped; empty when nothing stands in the way.
  virtual std::string WhyUnusable(std::string_view path, Need need) = 0;
  /// The host path that `path` leads to, for messages to the user: as far as it exists as
  /// the host spells it, the rest as written.
  virtual std::string HostPathOf(std::string_view path) = 0;
  /// Why the entry `host_name` of `host_dir`, as a search listed it, cannot be read: its
  /// host path and the host's reason; empty when it opens as a plain file.
  virtual std::string WhyListedUnreadable(std::string_view host_dir,
                                          std::string_view host_name) = 0;
};

}  // namespace korvaxi::platform
