#include <filesystem>

#include "files_fixture.h"

namespace korvaxi {
namespace {

using testing::FilesTest;

TEST(ShortNames, MakeShortName) {
  struct Row {
    const char* name;
    const char* short_name;
  };
  const Row rows[] = {
      {"Jahresbericht 2004.doc", "JAHR2004.DOC"},
      {"my.long.file.name.txt", "MYLONGFI.TXT"},
      {"photo.jpeg", "PHOTO.JPE"},
      {".profile", "UNKNOWN.PRO"},
      {"+,;=[] ", "UNKNOWN"},
      {"", "UNKNOWN"},
      {"name.", "NAME."},
      {"\x84rger.txt", "\x84RGER.TXT"},
      {"123456789", "12345678"},
      {"ABCDEFGH12345678", "ABCDEFGH"},
      {"report1.txt", "REPORT1.TXT"},
      {"longreport12.txt", "LONGRE12.TXT"},
      {"a b+c.t x t", "ABC.TXT"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string name = row.name;
    MakeShortName(name);
    EXPECT_EQ(name, row.short_name);
  }
}

TEST(ShortNames, StripInvalidChars) {
  struct Row {
    const char* path;
    const char* stripped;
  };
  const Row rows[] = {{"C:\\a/b*c?d\"e<f>g.txt", "C:\\abcdefg.txt"},
                      {"C:\\x:y\\z:", "C:\\xy\\z"},
                      {"C::x", "C:x"},
                      {"::", "::"},
                      {"C:\\plain|name.txt", "C:\\plain|name.txt"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    std::string path = row.path;
    StripInvalidChars(path);
    EXPECT_EQ(path, row.stripped);
  }
}

class FullPathTest : public FilesTest {
 protected:
  FullPathTest() {
    dir_.MakeDir("Home/Ann");
    platform::HostFileSystemOptions options = Options(dir_);
    options.current_directory = (dir_.path() / "Home/Ann").string();
    in_home_ = std::make_unique<platform::PosixFileSystem>(std::move(options));
  }
  std::unique_ptr<platform::PosixFileSystem> in_home_;
};

TEST_F(FullPathTest, ExpandsKeepingTheCallersCase) {
  FileServices files(*in_home_);
  ASSERT_EQ(in_home_->CurrentDirectory(), "C:\\Home\\Ann");
  struct Row {
    const char* name;
    const char* full;
  };
  const Row rows[] = {
      {"report.txt", "C:\\HOME\\ANN\\report.txt"},
      {"Mail\\Files\\a.txt", "C:\\HOME\\ANN\\Mail\\Files\\a.txt"},
      {"c:\\x\\y.txt", "C:\\x\\y.txt"},
      {"..\\foo", "C:\\foo"},                           // leading dots go before the expansion
      {"\x84rger.txt", "C:\\HOME\\ANN\\\x84RGER.TXT"},  // ä is raised by UpperText only
      {"sub\\.\\x.txt", "C:\\HOME\\ANN\\SUB\\x.txt"},
      {"sub\\..\\x.txt", "C:\\HOME\\ANN\\x.txt"},
      {"C:\\a\\..\\..\\b", "C:\\b"},
      {"d:file", "D:\\file"},
      {"C:", "C:\\HOME\\ANN"},
      {"C:\\", "C:\\"},
      {"", "C:\\HOME\\ANN"},
      {"C:/x/y.txt", "C:\\X\\Y.TXT"},  // slashes separate as backslashes do
      {"sub/../x.txt", "C:\\HOME\\ANN\\X.TXT"},
      {"/top", "C:\\TOP"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FullPath(files, row.name), row.full);
  }
}

TEST_F(FilesTest, OpenForReadingAndCreating) {
  dir_.Write("In/Data File.bin", "0123456789");
  LongFile file;
  OpenLongFile(files_, file, "C:\\IN\\DATA FILE.BIN", 0);
  ASSERT_EQ(files_.IoError, 0);
  EXPECT_EQ(files_.OpenMode, 0x20);
  char buffer[16];
  EXPECT_EQ(BlockRead(files_, file, buffer, 4), 4u);
  EXPECT_EQ(files_.IoError, 0);
  EXPECT_EQ(BlockRead(files_, file, buffer, 16), 6u);
  EXPECT_EQ(files_.IoError, platform::kShortRead);
  CloseLongFile(files_, file);
  EXPECT_EQ(files_.IoError, 0);
  EXPECT_FALSE(file.IsOpen());

  OpenLongFile(files_, file, "C:\\IN\\New Long Name?.txt", 2);
  ASSERT_EQ(files_.IoError, 0);
  EXPECT_EQ(files_.OpenMode, 0x12);
  EXPECT_EQ(file.path, "C:\\IN\\New Long Name.txt");
  EXPECT_EQ(BlockWrite(files_, file, "abc", 3), 3u);
  CloseLongFile(files_, file);
  EXPECT_EQ(dir_.Read("In/New Long Name.txt"), "abc");
  EXPECT_EQ(files_.OpenMode, 0x12);  // stays until the next open for reading
}

TEST_F(FilesTest, SlashesInADirectorySettingReachTheSameDirectory) {
  // An XPTEMPDIR written with slashes: the part file must land where the run looks for it.
  dir_.MakeDir("XP/Temp");
  LongFile file;
  OpenLongFile(files_, file, "C:/XP/TEMP\\KVXMA1.TMP", 2);
  ASSERT_EQ(files_.IoError, 0);
  CloseLongFile(files_, file);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "XP/Temp/KVXMA1.TMP"));
}

TEST_F(FilesTest, DriveWithoutLongNamesCreatesShortNamesOnly) {
  dir_.Write("long file name.txt", "long");
  LongFile file;
  OpenLongFile(files_, file, "A:\\Quarterly Report 2024.txt", 2);
  ASSERT_EQ(files_.IoError, 0);
  EXPECT_EQ(file.path, "A:\\QUAR2024.TXT");
  CloseLongFile(files_, file);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "QUAR2024.TXT"));
  OpenLongFile(files_, file, "A:\\long file name.txt", 0);  // reading derives no name
  EXPECT_EQ(files_.IoError, 0);
  EXPECT_EQ(file.path, "A:\\long file name.txt");
  CloseLongFile(files_, file);
}

TEST_F(FilesTest, FailuresLeaveTheirCodeInIoError) {
  dir_.MakeDir("locked");
  faults_.FailPath("C:\\LOCKED\\", platform::kAccessDenied, true);
  struct Row {
    const char* name;
    int mode;
    std::uint16_t code;
  };
  const Row rows[] = {{"C:\\MISSING.TXT", 0, 2},
                      {"C:\\NO\\SUCH\\X.TXT", 0, 3},
                      {"C:\\NO\\SUCH\\X.TXT", 2, 3},
                      {"Q:\\X.TXT", 0, 15},
                      {"M:\\X.TXT", 2, 152},
                      {"C:\\LOCKED\\X.TXT", 2, 5},
                      {"C:\\", 0, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LongFile file;
    OpenLongFile(files_, file, row.name, row.mode);
    EXPECT_EQ(files_.IoError, row.code);
    EXPECT_FALSE(file.IsOpen());
  }
  LongFile never_opened;
  char byte;
  BlockRead(files_, never_opened, &byte, 1);
  EXPECT_EQ(files_.IoError, platform::kInvalidHandle);
}

TEST_F(FilesTest, FullDiskGivesAShortWrite) {
  faults_.FillDiskAfter(2);
  LongFile file;
  OpenLongFile(files_, file, "C:\\OUT.TMP", 2);
  EXPECT_EQ(BlockWrite(files_, file, "abc", 3), 2u);
  EXPECT_EQ(files_.IoError, platform::kShortWrite);
  CloseLongFile(files_, file);
  EXPECT_EQ(dir_.Read("OUT.TMP"), "ab");
}

TEST_F(FilesTest, CaptureTakesAndClearsThePendingResult) {
  files_.pending = 5;
  CaptureIoError(files_);
  EXPECT_EQ(files_.IoError, 5);
  EXPECT_EQ(files_.pending, 0);
  CaptureIoError(files_);
  EXPECT_EQ(files_.IoError, 0);
  EXPECT_TRUE(DriveHasLongNames(files_, 'c'));
  EXPECT_FALSE(DriveHasLongNames(files_, 'a'));
  EXPECT_FALSE(DriveHasLongNames(files_, 'q'));
  EXPECT_FALSE(DriveHasLongNames(files_, '\\'));
}

}  // namespace
}  // namespace korvaxi
