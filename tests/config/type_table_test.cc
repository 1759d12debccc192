/*
 * Checks the table that finds a MIME type by file extension, first from lines handed to it
 * directly, then from the files that ReadTypeTables loads. In both, the first entry for an
 * extension wins, and an extension without an entry gives an empty type.
 */
#include "config/type_table.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dos_drive.h"

namespace korvaxi {
namespace {

// 71 characters long, more than the 64 a MIME: setting keeps; here it must come back whole.
constexpr std::string_view kDocx =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

TEST(TypeTableTest, LinesOfTypesAndExtensions) {
  TypeTable table;
  table.AddLines(
      "# a comment line\n"
      "image/jpeg\t\t\t\tjpeg jpg jpe\n"
      "text/html  html htm shtml # a comment after the extensions\r\n"
      "application/x-empty\n"  // a type without extensions names none
      "text/plain txt JPG\n"   // an extension named again: the first line wins
      "no-slash xyz\n"
      "text/\"quoted\" qqq\n"
      "text/x;param pqr\n"
      "   \n" +
      std::string(kDocx) + " docx\n" + "application/vnd.oasis.opendocument.text odt");
  // Lookup ignores letter case. xyz, qqq and pqr stood on lines whose type is malformed, so they
  // find nothing; odt is found although its line has no line end.
  const std::pair<std::string, std::string> cases[] = {
      {"jpeg", "image/jpeg"},
      {"JPG", "image/jpeg"},
      {"Html", "text/html"},
      {"shtml", "text/html"},
      {"txt", "text/plain"},
      {"docx", std::string(kDocx)},
      {"odt", "application/vnd.oasis.opendocument.text"},
      {"xyz", ""},
      {"qqq", ""},
      {"pqr", ""},
      {"#", ""},
      {"comment", ""},
      {"", ""},
  };
  for (const auto& [extension, type] : cases) {
    SCOPED_TRACE(extension);
    EXPECT_EQ(table.Find(extension), type);
  }
}

TEST(TypeTableTest, TablesAreReadInTheHostsOrderAndMissingOnesAddNothing) {
  testing::ScopedTempDir tables;
  tables.Write("system/mime.types", "image/jpeg jpeg\ntext/x-system sys\n");
  tables.Write("home/.mime.types", "image/x-mine jpeg\ntext/x-mine mine\n");
  // Two readable tables, with a missing file between them and a directory and a relative path
  // after them. Those three add nothing and do not stop the others from loading.
  testing::DosDrive drive({}, {(tables.path() / "system/mime.types").string(),
                               (tables.path() / "nowhere/mime.types").string(),
                               (tables.path() / "home/.mime.types").string(),
                               (tables.path() / "home").string(), "relative.types"});
  FileServices files(drive.fs());
  TypeTable table = ReadTypeTables(files);
  // Both tables name jpeg; the one listed earlier wins.
  EXPECT_EQ(table.Find("jpeg"), "image/jpeg");
  EXPECT_EQ(table.Find("sys"), "text/x-system");
  EXPECT_EQ(table.Find("mine"), "text/x-mine");

  // A drive built without a list of tables gives an empty table.
  testing::DosDrive without;
  FileServices none(without.fs());
  EXPECT_TRUE(ReadTypeTables(none).Empty());
}

}  // namespace
}  // namespace korvaxi
