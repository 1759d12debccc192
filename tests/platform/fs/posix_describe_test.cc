// What the host file system tells the user about a path that cannot serve: the host path as
// far as it exists, the rest as written, and the host's reason or the drive at fault.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fs/posix_file_system.h"
#include "support/temp_dir.h"

namespace korvaxi::platform {
namespace {

using korvaxi::testing::ScopedTempDir;

class WhyUnusableTest : public ::testing::Test {
 protected:
  WhyUnusableTest() {
    tmp_.Write("xp/KORVAXI.INI", "SOURCEDIR=C:\\XP\r\n");
    tmp_.MakeDir("xp/TEMP");
    HostFileSystemOptions options;
    options.drives = {{'C', root(), true}, {'M', root() + "/no-medium", true}};
    options.current_directory = root() + "/xp";
    fs_ = std::make_unique<PosixFileSystem>(std::move(options));
  }

  std::string root() const { return tmp_.path().string(); }

  ScopedTempDir tmp_;
  std::unique_ptr<PosixFileSystem> fs_;
};

TEST_F(WhyUnusableTest, NamesTheHostPathAndTheReason) {
  const std::string xp = root() + "/xp";
  struct Case {
    const char* path;
    Need need;
    std::string expected;
  };
  const Case cases[] = {
      // What is there and fits: nothing to say.
      {"C:\\XP\\KORVAXI.INI", Need::kReadableFile, ""},
      {"c:\\xp\\korvaxi.ini", Need::kReadableFile, ""},
      {"C:\\XP\\TEMP\\KVXHEAD.TMP", Need::kWritableFile, ""},
      {"C:\\XP\\TEMP", Need::kDirectory, ""},
      // The host's spelling as far as the path exists, the rest as written.
      {"C:\\XP\\XPOINT.COL", Need::kReadableFile, xp + "/XPOINT.COL: No such file or directory"},
      {"TEMP\\KVXMMSG.TMP", Need::kReadableFile,
       xp + "/TEMP/KVXMMSG.TMP: No such file or directory"},
      {"C:\\XP\\NOPE\\KVXHEAD.TMP", Need::kWritableFile,
       xp + "/NOPE/KVXHEAD.TMP: No such file or directory"},
      {"C:\\XP\\TEMP", Need::kReadableFile, xp + "/TEMP: Is a directory"},
      {"C:\\XP\\KORVAXI.INI", Need::kDirectory, xp + "/KORVAXI.INI: Not a directory"},
      {"C:\\XP\\KORVAXI.INI\\X", Need::kWritableFile, xp + "/KORVAXI.INI/X: Not a directory"},
      // The drive itself.
      {"Q:\\FILES", Need::kDirectory,
       "Q:\\FILES: drive Q: is not mapped; add it to KORVAXI_DRIVES (now C=" + root() +
           ";M=" + root() + "/no-medium)"},
      {"M:\\FILES", Need::kDirectory,
       "M:\\FILES: drive M: is mapped to " + root() + "/no-medium, which is no directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fs_->WhyUnusable(c.path, c.need), c.expected);
  }
}

TEST_F(WhyUnusableTest, HostPathKeepsTheHostsSpellingOfWhatExists) {
  EXPECT_EQ(fs_->HostPathOf("C:\\XP\\korvaxi.ini"), root() + "/xp/KORVAXI.INI");
  EXPECT_EQ(fs_->HostPathOf("C:\\XP\\TEMP\\KVXMA1.TMP"), root() + "/xp/TEMP/KVXMA1.TMP");
  EXPECT_EQ(fs_->HostPathOf("C:\\"), root());
  EXPECT_EQ(fs_->HostPathOf("Q:\\FILES"), "Q:\\FILES");
}

}  // namespace
}  // namespace korvaxi::platform
