// Why a path cannot be used, told in host terms for the user's diagnostics, over the POSIX
// host's drive map.
#pragma once

#include <string>
#include <string_view>

#include "platform/fs/host_diagnostics.h"

namespace korvaxi::platform {

class PosixFileSystem;

/// The diagnostics of a `PosixFileSystem`: the host paths its DOS paths lead to, and the
/// host's reasons why they cannot be used.
class PosixDiagnostics final : public HostDiagnostics {
 public:
  explicit PosixDiagnostics(PosixFileSystem& fs) : fs_(fs) {}

  std::string WhyUnusable(std::string_view path, Need need) override;
  std::string HostPathOf(std::string_view path) override;
  std::string WhyListedUnreadable(std::string_view host_dir, std::string_view host_name) override;

 private:
  PosixFileSystem& fs_;
};

}  // namespace korvaxi::platform
