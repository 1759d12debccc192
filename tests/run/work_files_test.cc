/*
 * Checks how part file paths are built: an unpadded decimal number goes between KVXMA and .TMP,
 * below the configured temporary directory, or below the root of the drive passed in when none is
 * configured.
 */
#include "run/work_files.h"

#include <gtest/gtest.h>

namespace korvaxi {
namespace {

TEST(WorkFiles, PartFilesAreNumberedInTheTemporaryDirectory) {
  struct Case {
    const char* temp_dir;
    std::uint16_t number;
    const char* part_file;
  } cases[] = {
      {"C:\\TEMP", 1, "C:\\TEMP\\KVXMA1.TMP"},
      {"", 10, "C:\\KVXMA10.TMP"},  // no temporary directory: the current drive's root
      {"D:\\XP\\TMP", 65535, "D:\\XP\\TMP\\KVXMA65535.TMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temp_dir);
    Settings settings;
    settings.TempDir = c.temp_dir;
    WorkFiles work = MakeWorkFiles(settings, "C:");
    EXPECT_EQ(work.PartFile(c.number), c.part_file);
  }
}

}  // namespace
}  // namespace korvaxi
