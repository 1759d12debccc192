/*
 * Checks the text helpers that take a DOS path apart, with no file system behind them. One table
 * sends the same argument through five helpers, so a row shows how their results fit together. The
 * later tests take the edges: empty text, the capacity limit and dots in odd places.
 */
#include <gtest/gtest.h>

#include "files/file_services.h"

namespace korvaxi {
namespace {

struct PathRow {
  const char* argument;
  const char* add;
  const char* remove;
  const char* directory;
  const char* name;
  const char* extension;
};

TEST(PathHelpers, WorkedValues) {
  const PathRow rows[] = {
      {"C:\\", "C:\\", "C:\\", "C:\\", "", ""},
      {"C:\\MAIL\\FILES\\", "C:\\MAIL\\FILES\\", "C:\\MAIL\\FILES", "C:\\MAIL\\FILES\\", "", ""},
      {"C:\\MAIL\\FILES", "C:\\MAIL\\FILES\\", "C:\\MAIL\\FILES", "C:\\MAIL\\", "FILES", ""},
      {"REPORT.TXT", "REPORT.TXT\\", "REPORT.TXT", "", "REPORT.TXT", "TXT"},
      {"ARCHIVE.TAR.GZ", "ARCHIVE.TAR.GZ\\", "ARCHIVE.TAR.GZ", "", "ARCHIVE.TAR.GZ", "GZ"},
      {"README", "README\\", "README", "", "README", ""},
  };
  for (const PathRow& row : rows) {
    SCOPED_TRACE(row.argument);
    EXPECT_EQ(AddBackslash(row.argument, 255), row.add);
    EXPECT_EQ(RemoveBackslash(row.argument), row.remove);
    EXPECT_EQ(DirectoryPart(row.argument), row.directory);
    EXPECT_EQ(NamePart(row.argument, 80), row.name);
    EXPECT_EQ(ExtensionPart(row.argument, 80), row.extension);
  }
}

TEST(PathHelpers, BackslashEdges) {
  EXPECT_EQ(AddBackslash(""), "\\");
  EXPECT_EQ(RemoveBackslash("AB\\"), "AB\\");  // every three-character text stays
  EXPECT_EQ(RemoveBackslash("C:"), "C:");
  // The exception for three characters does not reach a lone backslash, which goes and leaves an
  // empty text.
  EXPECT_EQ(RemoveBackslash("\\"), "");
  EXPECT_EQ(RemoveBackslash(""), "");
  std::string full(255, 'x');
  EXPECT_EQ(AddBackslash(full, 255), full);  // the backslash is cut off by the capacity
  EXPECT_EQ(AddBackslash(full), full + "\\");
}

TEST(PathHelpers, GoingUpOneLevel) {
  EXPECT_EQ(DirectoryPart(RemoveBackslash("C:\\MAIL\\")), "C:\\");
  EXPECT_EQ(DirectoryPart(RemoveBackslash("C:\\")), "C:\\");
}

TEST(PathHelpers, NameAndExtensionEdges) {
  EXPECT_EQ(NamePart(std::string(100, 'n'), 80), std::string(80, 'n'));
  EXPECT_EQ(NamePart("C:\\" + std::string(100, 'n')), std::string(100, 'n'));
  EXPECT_EQ(ExtensionPart("NAME."), "");
  // The cut is made at the last dot of the whole text, so a dot in a directory name counts when
  // the file name has none.
  EXPECT_EQ(ExtensionPart("C:\\DIR.X\\FILE"), "X\\FILE");
  EXPECT_EQ(ExtensionPart(".PROFILE"), "PROFILE");
}

}  // namespace
}  // namespace korvaxi
