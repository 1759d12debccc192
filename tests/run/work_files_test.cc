#include "run/work_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// One list names every fixed file of the run: each member of `WorkFiles` is in it once, in
// the temporary directory, beside the pattern of the part files.
TEST(WorkFiles, EveryFixedWorkFileIsListedOnce) {
  Settings settings;
  settings.TempDir = "C:\\XP\\TEMP";
  WorkFiles work = MakeWorkFiles(settings, "C:");
  const std::vector<std::string> own = work.OwnFiles();
  EXPECT_EQ(own,
            (std::vector<std::string>{"C:\\XP\\TEMP\\KVXMMSG.TMP", "C:\\XP\\TEMP\\KVX1.MSG",
                                      "C:\\XP\\TEMP\\KVXBODY.TMP", "C:\\XP\\TEMP\\KVXHEAD.TMP",
                                      "C:\\XP\\TEMP\\KVXHEAD1.TMP", "C:\\XP\\TEMP\\KVXJRNL.TMP"}));
  for (const std::string* member :
       {&work.Message, &work.Head, &work.Body, &work.Head1, &work.Kvx1, &work.Journal}) {
    EXPECT_EQ(std::count(own.begin(), own.end(), *member), 1) << *member;
  }
  EXPECT_EQ(work.PartPattern, "C:\\XP\\TEMP\\KVXMA*.*");
}

}  // namespace
}  // namespace korvaxi
