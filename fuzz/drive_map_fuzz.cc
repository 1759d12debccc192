// KORVAXI_DRIVES values: a value that is taken yields distinct drive letters A to Z, each on
// an absolute host directory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/fs/host_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<korvaxi::platform::DriveMapping> drives;
  if (!korvaxi::platform::ParseDriveMap(text, drives)) return 0;
  bool seen[26] = {};
  for (const auto& drive : drives) {
    bool letter = drive.letter >= 'A' && drive.letter <= 'Z';
    if (!letter || seen[drive.letter - 'A'] || drive.host_dir.empty() || drive.host_dir[0] != '/') {
      std::fprintf(stderr, "a drive map entry that cannot be used\n");
      std::abort();
    }
    seen[drive.letter - 'A'] = true;
  }
  return 0;
}
