/*
 * Checks how names become what a drive accepts and which codes come back when a file cannot be
 * opened. Short names, stripping and full paths are tested from tables of input and result; the
 * rest opens files on C:, which has long names, and on A:, the same directory without them.
 * OpenLongFile treats its two targets differently: for a FileWriter it may change the name, for a
 * FileReader it looks for the file under the name given.
 */
#include <filesystem>

#include "files/file_reader.h"
#include "files/file_writer.h"
#include "files_fixture.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

using testing::FilesTest;

TEST(ShortNames, MakeShortName) {
  struct Row {
    const char* name;
    const char* short_name;
  };
  // Letters are raised, spaces and signs such as + dropped, and the last dot starts an extension
  // of at most three characters. A base that is too long keeps its closing digits: "longreport12"
  // gives LONGRE and 12. A base of nothing but digits, or one with eight digits at its end, is cut
  // after eight characters instead. When no base is left, UNKNOWN takes its place.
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
  // Colons go from the third character on, so the one behind a drive letter stays and "::" is
  // unchanged. The bar is left in; it is the open that refuses it.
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
  // The fixture's own host has the root of C: as its current directory. This second one starts two
  // levels down, so relative names have something to expand from. The directory is made first, and
  // the pointer allows the host to be built after it.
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
  // The host gives the directory in its real case, while FullPath returns that part in capitals.
  ASSERT_EQ(in_home_->CurrentDirectory(), "C:\\Home\\Ann");
  struct Row {
    const char* name;
    const char* full;
  };
  // A part that comes through the expansion unchanged keeps the caller's letters, as x.txt does
  // behind "sub\.\", where sub itself is raised. Names with slashes come back all in capitals.
  // Going up past the root stays at the root, a bare "C:" means the current directory, and D: is
  // expanded although no such drive is set up.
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
  FileReader in(files_);
  // The host has "In/Data File.bin": the name is found whatever its case.
  ASSERT_EQ(OpenLongFile(in, "C:\\IN\\DATA FILE.BIN"), platform::kOk);
  char buffer[16];
  ReadResult read = in.Read(buffer, 4);
  EXPECT_EQ(read.done, 4u);
  EXPECT_EQ(read.code, platform::kOk);
  // Six bytes are left of ten, so asking for 16 gives those and kShortRead, not a failure without
  // data.
  read = in.Read(buffer, 16);
  EXPECT_EQ(read.done, 6u);
  EXPECT_EQ(read.code, platform::kShortRead);
  EXPECT_EQ(in.Close(), platform::kOk);
  EXPECT_FALSE(in.IsOpen());

  FileWriter out(files_);
  ASSERT_EQ(OpenLongFile(out, "C:\\IN\\New Long Name?.txt"), platform::kOk);
  // The question mark is stripped before the file is made, and Path tells the name really used.
  EXPECT_EQ(out.Path(), "C:\\IN\\New Long Name.txt");
  EXPECT_EQ(out.Write("abc"), platform::kOk);
  EXPECT_EQ(out.Close(), platform::kOk);
  EXPECT_EQ(dir_.Read("In/New Long Name.txt"), "abc");
}

TEST_F(FilesTest, SlashesInADirectorySettingReachTheSameDirectory) {
  // An XPTEMPDIR written with slashes: the part file must land where the run looks for it.
  dir_.MakeDir("XP/Temp");
  FileWriter file(files_);
  ASSERT_EQ(OpenLongFile(file, "C:/XP/TEMP\\KVXMA1.TMP"), platform::kOk);
  EXPECT_EQ(file.Close(), platform::kOk);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "XP/Temp/KVXMA1.TMP"));
}

TEST_F(FilesTest, DriveWithoutLongNamesCreatesShortNamesOnly) {
  dir_.Write("long file name.txt", "long");
  FileWriter out(files_);
  ASSERT_EQ(OpenLongFile(out, "A:\\Quarterly Report 2024.txt"), platform::kOk);
  // Four closing digits leave room for four letters: QUAR and 2024.
  EXPECT_EQ(out.Path(), "A:\\QUAR2024.TXT");
  out.Close();
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "QUAR2024.TXT"));
  // Reading derives no name: the file is found under the name it has.
  FileReader in(files_);
  ASSERT_EQ(OpenLongFile(in, "A:\\long file name.txt"), platform::kOk);
  char buffer[8];
  EXPECT_EQ(std::string(buffer, in.Read(buffer, sizeof buffer).done), "long");
}

TEST_F(FilesTest, FailuresReturnTheirCode) {
  dir_.MakeDir("locked");
  faults_.FailPath("C:\\LOCKED\\", platform::kAccessDenied, true);
  struct Row {
    const char* name;
    bool create;
    DosCode code;
  };
  // A missing file and a missing directory have different codes, 2 and 3. Q: is not among the
  // fixture's drives, while M: is one whose directory was never made, so it answers as a drive
  // without a medium. The root of C: is a directory and cannot be opened as a file.
  const Row rows[] = {{"C:\\MISSING.TXT", false, 2},
                      {"C:\\NO\\SUCH\\X.TXT", false, 3},
                      {"C:\\NO\\SUCH\\X.TXT", true, 3},
                      {"Q:\\X.TXT", false, 15},
                      {"M:\\X.TXT", true, 152},
                      {"C:\\LOCKED\\X.TXT", true, 5},
                      {"C:\\", false, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FileReader in(files_);
    FileWriter out(files_);
    DosCode IoError = row.create ? OpenLongFile(out, row.name) : OpenLongFile(in, row.name);
    EXPECT_EQ(IoError, row.code);
    EXPECT_FALSE(in.IsOpen() || out.IsOpen());
    // A file that did not open keeps its code: nothing is written, the close reports it.
    if (row.create) {
      EXPECT_EQ(out.Write("x"), row.code);
      EXPECT_EQ(out.Close(), row.code);
    }
  }
  FileReader never_opened(files_);
  char byte;
  // An object that was never opened has no earlier code to repeat and gives kInvalidHandle.
  EXPECT_EQ(never_opened.Read(&byte, 1).code, platform::kInvalidHandle);
  FileWriter never_created(files_);
  EXPECT_EQ(never_created.Write("x"), platform::kInvalidHandle);
}

TEST_F(FilesTest, DrivesWithAndWithoutLongNames) {
  // Drive letters work in lower case too. An unknown drive, or a character that is no letter,
  // gives false like a drive without long names.
  EXPECT_TRUE(DriveHasLongNames(files_, 'c'));
  EXPECT_FALSE(DriveHasLongNames(files_, 'a'));
  EXPECT_FALSE(DriveHasLongNames(files_, 'q'));
  EXPECT_FALSE(DriveHasLongNames(files_, '\\'));
}

}  // namespace
}  // namespace korvaxi
