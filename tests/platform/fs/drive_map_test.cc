/*
 * Checks how settings and host tables become values: a drive map string, errno values, a mount
 * table, and the environment together with the name the program was started by. The parsing tests
 * run rows of input through one loop, with SCOPED_TRACE naming the row that fails. Some of the
 * HostOptions tests change the environment or the working directory, which belong to the whole
 * process, so both have to be put back before the next test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/fs/host_errors.h"
#include "platform/fs/host_file_system.h"
#include "platform/fs/mount_names.h"
#include "support/temp_dir.h"

namespace korvaxi::platform {
namespace {

using korvaxi::testing::ScopedTempDir;

TEST(DriveMap, ParsesLettersDirectoriesAndTheShortNameMark) {
  std::vector<DriveMapping> drives;
  // The letter is raised to upper case, a closing slash is cut except from the root, the 8.3 mark
  // does not become part of the directory, and the last semicolon adds no empty fourth entry.
  ASSERT_TRUE(ParseDriveMap("C=/;d=/media/stick/;A=/srv/floppy,8.3;", drives));
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].host_dir, "/");
  EXPECT_TRUE(drives[0].long_names);
  EXPECT_EQ(drives[1].letter, 'D');
  EXPECT_EQ(drives[1].host_dir, "/media/stick");
  EXPECT_EQ(drives[2].host_dir, "/srv/floppy");
  EXPECT_FALSE(drives[2].long_names);
}

TEST(DriveMap, MalformedValuesAreRefusedAndLeaveTheMapAlone) {
  const char* bad[] = {"",    ";",          "C",        "C=", "C=relative", "CC=/",  "1=/",
                       "C:/", "C=/;C=/tmp", "C=/,8.4x", "=/", "C=,8.3",     "\xE4=/"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // The map starts filled, so a parser that clears or appends before it has accepted the whole
    // text is caught; C=/;C=/tmp fails only at its second entry.
    std::vector<DriveMapping> drives = {{'Z', "/keep", true}};
    EXPECT_FALSE(ParseDriveMap(text, drives));
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].letter, 'Z');
  }
}

TEST(DosErrorTable, HostErrorsBecomeDosCodes) {
  struct Row {
    int error;
    DosCode code;
  };
  const Row rows[] = {{ENOENT, 2},  {ENOTDIR, 3},     {EMFILE, 4}, {EACCES, 5},  {EPERM, 5},
                      {EEXIST, 5},  {EISDIR, 5},      {EBADF, 6},  {EXDEV, 17},  {EROFS, 150},
                      {ENXIO, 152}, {ENOMEDIUM, 152}, {EIO, 162},  {EPROTO, 162}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(DosCodeFromErrno(row.error), row.code);
  }
}

TEST(MountTable, TheDeepestMountHoldingADirectoryGivesItsType) {
  // \040 is the mount table's octal escape for a space, and the broken line must be skipped
  // without losing the tmpfs line after it.
  const char* table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sdb1 /media/stick vfat rw 0 0\n"
      "/dev/fd0 /srv/old\\040floppy msdos rw 0 0\n"
      "broken line\n"
      "tmpfs /media/stick/tmp tmpfs rw 0 0\n";
  struct Row {
    const char* dir;
    const char* type;
  };
  // /media/sticky begins with the letters of /media/stick but is no directory below it, so a match
  // has to end at a slash.
  const Row rows[] = {{"/", "ext4"},
                      {"/home/ann", "ext4"},
                      {"/media/stick", "vfat"},
                      {"/media/sticky", "ext4"},
                      {"/media/stick/tmp/x", "tmpfs"},
                      {"/srv/old floppy/dir", "msdos"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dir);
    EXPECT_EQ(MountTypeOf(table, row.dir), row.type);
  }
  EXPECT_EQ(MountTypeOf("", "/x"), "");
  EXPECT_FALSE(HasOnlyShortNames("/no/such/directory"));
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // had_ tells a variable that was unset from one that was empty; the old value is copied
    // because setenv may overwrite what getenv points to.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  // Kept as a pointer, not a copy, so the name must outlive the object.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(HostOptions, DriveMapFromTheEnvironment) {
  {
    ScopedEnv drives("KORVAXI_DRIVES", "C=/;X=/srv/x,8.3");
    // Text from before shows that success empties the problem.
    std::string problem = "left from before";
    HostFileSystemOptions options = HostOptionsFromEnvironment("/usr/bin/korvaxi", problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(options.drives.size(), 2u);
    EXPECT_FALSE(options.drives[1].long_names);
    EXPECT_EQ(options.program_file, "/usr/bin/korvaxi");
    EXPECT_FALSE(options.current_directory.empty());
  }
  // The first ScopedEnv is gone by here, so this one saves the value from outside the test.
  ScopedEnv drives("KORVAXI_DRIVES", "nonsense");
  std::string problem;
  ::testing::internal::CaptureStderr();
  HostFileSystemOptions options = HostOptionsFromEnvironment("/usr/bin/korvaxi", problem);
  // Nothing is written yet: the run's screen would cover it.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(options.drives.empty());  // the default map: C: is /
  EXPECT_EQ(problem.rfind("KORVAXI_DRIVES=nonsense is malformed: ", 0), 0u) << problem;
}

TEST(HostOptions, TablesOfContentTypes) {
  using Tables = std::vector<std::string>;
  EXPECT_EQ(TypeTablesFrom(nullptr, "/home/ann"),
            (Tables{"/etc/mime.types", "/home/ann/.mime.types"}));
  EXPECT_EQ(TypeTablesFrom(nullptr, nullptr), Tables{"/etc/mime.types"});
  EXPECT_EQ(TypeTablesFrom(nullptr, "relative"), Tables{"/etc/mime.types"});
  // An empty value switches the tables off, unlike a null one, which gives the defaults.
  EXPECT_EQ(TypeTablesFrom("", "/home/ann"), Tables{});
  EXPECT_EQ(TypeTablesFrom("/a/types::/b/types:", "/home/ann"), (Tables{"/a/types", "/b/types"}));
}

TEST(HostOptions, ProgramFileAsItWasStarted) {
  ScopedTempDir tmp;
  std::filesystem::path program = tmp.Write("bin/korvaxi", "#!/bin/sh\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // A link placed elsewhere is kept as the link, not followed.
  std::filesystem::create_directories(tmp.path() / "xp");
  std::filesystem::create_symlink(program, tmp.path() / "xp/korvaxi");

  std::string problem;
  // The first directory of PATH is never made, so the lookup has to go on to the second.
  ScopedEnv path(
      "PATH",
      (tmp.path() / "empty").string().append(":").append((tmp.path() / "xp").string()).c_str());
  EXPECT_EQ(HostOptionsFromEnvironment("korvaxi", problem).program_file,
            (tmp.path() / "xp/korvaxi").string());

  std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(tmp.path());
  // The working directory is reported with its links resolved, so tmp is made canonical, while the
  // link at the end stays as it is.
  EXPECT_EQ(HostOptionsFromEnvironment("./xp/korvaxi", problem).program_file,
            (std::filesystem::canonical(tmp.path()) / "xp/korvaxi").string());
  std::filesystem::current_path(cwd);

  // Neither a path nor a name on PATH: the kernel's idea of the program.
  std::string fallback =
      HostOptionsFromEnvironment("no-such-program-anywhere", problem).program_file;
  EXPECT_EQ(fallback, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(HostOptionsFromEnvironment(nullptr, problem).program_file, fallback);
}

}  // namespace
}  // namespace korvaxi::platform
