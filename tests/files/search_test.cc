/*
 * Runs directory searches through both branches of the search calls: C: lists long names and A:
 * lists 8.3 names, and both letters show the same host directory. FindAll drives the usual order
 * of first, next until a nonzero code, then close. The search record carries the state between
 * these calls, and faults_.open_searches counts the searches still held below, which shows whether
 * each path through the code gives its search back.
 */
#include "files_fixture.h"

namespace korvaxi {
namespace {

using testing::FilesTest;

class SearchTest : public FilesTest {
 protected:
  // The part of a search record that the tests compare; the defaulted equality lets whole lists be
  // checked in one expectation.
  struct Found {
    std::string name;
    std::uint32_t attr;
    std::uint64_t size;
    bool operator==(const Found&) const = default;
  };

  // Every entry a search finds, closing the search afterwards.
  std::vector<Found> FindAll(std::string_view path, std::uint16_t mask = 0x3F) {
    std::vector<Found> found;
    LongSearchRec search;
    for (DosCode DosResult = FindFirstLong(files_, path, mask, search); DosResult == 0;
         DosResult = FindNextLong(files_, search)) {
      found.push_back({search.FoundName, search.Attributes, search.Size});
    }
    // The close also runs when the first call failed and the loop body never ran, so it has to
    // accept a record without an open search.
    FindCloseLong(files_, search);
    return found;
  }
};

TEST_F(SearchTest, OneDirectoryThroughBothBranches) {
  dir_.Write("Mail/Letter to Ann.txt", "hello");
  dir_.Write("Mail/NOTES.TXT", "abc");
  dir_.MakeDir("Mail/Old Letters");
  EXPECT_EQ(FindAll("C:\\MAIL\\*.*"), (std::vector<Found>{{".", 0x10, 0},
                                                          {"..", 0x10, 0},
                                                          {"Letter to Ann.txt", 0x20, 5},
                                                          {"NOTES.TXT", 0x20, 3},
                                                          {"Old Letters", 0x10, 0}}));
  // The 8.3 alias keeps six characters of the name without its blanks and adds a number: "Letter
  // to Ann" gives LETTER~1 and "Old Letters" gives OLDLET~1. NOTES.TXT already fits and stays as
  // it is.
  EXPECT_EQ(FindAll("A:\\MAIL\\*.*"), (std::vector<Found>{{".", 0x10, 0},
                                                          {"..", 0x10, 0},
                                                          {"LETTER~1.TXT", 0x20, 5},
                                                          {"NOTES.TXT", 0x20, 3},
                                                          {"OLDLET~1", 0x10, 0}}));
  EXPECT_EQ(faults_.open_searches, 0);
}

TEST_F(SearchTest, LongNamesAreKeptWhole) {
  std::string name(120, 'n');
  dir_.Write("long/" + name, "");
  std::vector<Found> found = FindAll("C:\\LONG\\N*");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, name);
}

TEST_F(SearchTest, RequiredAttributesInTheHighByte) {
  dir_.Write("r/file.txt", "");
  dir_.MakeDir("r/sub");
  // The low byte 3Fh says which attributes are allowed, and the high byte 10h says which must be
  // present. file.txt has only 20h and drops out, which leaves ".", ".." and "sub".
  std::vector<Found> dirs = FindAll("C:\\R\\*.*", 0x103F);
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[2].name, "sub");
}

TEST_F(SearchTest, NothingFoundLeavesNoHandleOpen) {
  dir_.MakeDir("empty");
  for (const char* path : {"C:\\EMPTY\\*.*", "C:\\MISSING\\*.*", "Q:\\*.*", "M:\\*.*",
                           "A:\\EMPTY\\*.*", "A:\\MISSING\\*.*", ""}) {
    SCOPED_TRACE(path);
    LongSearchRec search;
    DosCode DosResult = FindFirstLong(files_, path, 0x3F, search);
    // An empty directory still yields two entries: the first call returns "." and the next one
    // "..", so the third call is the one that must fail.
    if (std::string_view(path).find("EMPTY") != std::string_view::npos) {  // . and .. only
      FindNextLong(files_, search);
      DosResult = FindNextLong(files_, search);
    }
    EXPECT_NE(DosResult, 0);
    // Closing after a failed search is part of the check: the count must be zero for each of these
    // paths.
    FindCloseLong(files_, search);
    EXPECT_EQ(faults_.open_searches, 0);
  }
}

TEST_F(SearchTest, ADosSearchEndsWith18AndIsReleasedByItsClose) {
  dir_.Write("x.txt", "");
  LongSearchRec search;
  ASSERT_EQ(FindFirstLong(files_, "A:\\*.*", 0x3F, search), 0);
  // The flag tells the later calls which branch owns the record; a search on A: leaves it false.
  EXPECT_FALSE(search.LongSearchOpen);
  EXPECT_EQ(FindNextLong(files_, search), platform::kNoMoreFiles);
  // Running out of entries does not release a DOS search by itself; it stays counted until the
  // close.
  EXPECT_EQ(faults_.open_searches, 1);
  FindCloseLong(files_, search);
  EXPECT_EQ(faults_.open_searches, 0);
  EXPECT_EQ(FindNextLong(files_, search), platform::kNoMoreFiles);  // nothing left to find
}

TEST_F(SearchTest, AReusedRecordGivesBackItsSearch) {
  dir_.Write("x.txt", "");
  LongSearchRec search;
  FindFirstLong(files_, "C:\\*.*", 0x3F, search);
  FindFirstLong(files_, "A:\\*.*", 0x3F, search);
  FindFirstLong(files_, "C:\\*.*", 0x3F, search);
  // Three starts on one record, switching branches twice, leave one search open. Each start must
  // therefore release the earlier search through the branch that opened it.
  EXPECT_EQ(faults_.open_searches, 1);
  FindCloseLong(files_, search);
  EXPECT_EQ(faults_.open_searches, 0);
}

TEST_F(SearchTest, ARelativePathIsJudgedByItsFirstCharacter) {
  dir_.Write("ab/Mixed Case.txt", "");
  // 'A' is the drive without long names, so the DOS branch lists 8.3 names.
  EXPECT_EQ(FindAll("AB\\*.*").back().name, "MIXEDC~1.TXT");
  // With the drive written out, the same directory is listed by the long-name branch.
  EXPECT_EQ(FindAll("C:AB\\*.*").back().name, "Mixed Case.txt");
}

TEST_F(SearchTest, DirectoryExists) {
  dir_.Write("mail/file.txt", "");
  struct Row {
    const char* path;
    bool exists;
  };
  // A trailing backslash must not change the answer, and a name that exists but is a file counts
  // as no directory. Both letters get the same cases because each goes through its own branch.
  const Row rows[] = {{"C:\\MAIL", true},
                      {"C:\\MAIL\\", true},
                      {"C:\\", true},
                      {"A:\\MAIL", true},
                      {"A:\\MAIL\\", true},
                      {"C:\\MAIL\\FILE.TXT", false},
                      {"A:\\MAIL\\FILE.TXT", false},
                      {"C:\\MISSING", false},
                      {"A:\\MISSING", false},
                      {"Q:\\MAIL", false},
                      {"M:\\", false},
                      {"", true}};  // the current drive's root
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(DirectoryExists(files_, row.path), row.exists);
  }
}

TEST_F(SearchTest, FindEntriesListsEveryEntryUnderItsShortName) {
  dir_.Write("w/Part One.tmp", "1");
  dir_.MakeDir("w/sub");
  std::vector<std::string> names;
  for (const platform::EntryInfo& entry : FindEntries(files_, "C:\\W\\*.*")) {
    names.push_back(entry.name);
  }
  // C: has long names, yet this list carries the 8.3 forms: "Part One.tmp" comes back as
  // PARTON~1.TMP.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "PARTON~1.TMP", "SUB"}));
  EXPECT_TRUE(FindEntries(files_, "C:\\MISSING\\*.*").empty());
  EXPECT_EQ(faults_.open_searches, 0);
}

}  // namespace
}  // namespace korvaxi
