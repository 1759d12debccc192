/*
 * Runs PosixFileSystem against real directories and checks the DOS view it gives of them: names
 * matched without regard to case, short aliases, attributes, error codes, links, locks and
 * copying. The fixture sets up a new object over temporary directories for each test, and files
 * are mostly put in place on the host side and then reached through DOS paths, or the other way
 * round, so that one side checks the other. ReadAll and Search fold a whole read or search into
 * one value to compare, while tests about errors, copying and locks handle the handles themselves.
 * The tests outside the fixture build objects with drive maps of their own, mainly to check how
 * relative paths and host paths find their drive.
 */
#include "platform/fs/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/fs/scratch_files.h"
#include "support/temp_dir.h"

namespace korvaxi::platform {
namespace {

using korvaxi::testing::ScopedTempDir;
namespace fs = std::filesystem;

class HostFileSystemTest : public ::testing::Test {
 protected:
  HostFileSystemTest() {
    HostFileSystemOptions options;
    // The last field is long_names, so A: shows 8.3 names. M: leads to a directory that is never
    // made, which gives a drive that is mapped but not ready.
    options.drives = {{'C', tmp_.path().string(), true},
                      {'A', floppy_.path().string(), false},
                      {'M', (tmp_.path() / "no-medium").string(), true}};
    // The current directory is the root of C:, so a path without a drive letter starts there.
    options.current_directory = tmp_.path().string();
    fs_ = std::make_unique<PosixFileSystem>(std::move(options));
  }

  // The bytes of the file at the DOS `path`, or "<code>" when it cannot be read.
  std::string ReadAll(std::string_view path) {
    // A failed Open comes back as its code in angle brackets, so one comparison covers both the
    // contents and the error.
    Handle handle = -1;
    DosCode code = fs_->Open(path, OpenKind::kRead, handle);
    if (code != kOk) return "<" + std::to_string(code) + ">";
    // One Read of at most 4096 bytes is enough for the small files here; a longer file would come
    // back cut.
    std::string bytes(4096, '\0');
    std::size_t done = 0;
    fs_->Read(handle, bytes.data(), bytes.size(), done);
    fs_->Close(handle);
    bytes.resize(done);
    return bytes;
  }

  // Every name a search for `pattern` finds, in order.
  std::vector<std::string> Search(std::string_view pattern, bool long_names,
                                  std::uint8_t allowed = 0x3F) {
    std::vector<std::string> names;
    Handle search = -1;
    EntryInfo entry;
    DosCode code = fs_->FindFirst(pattern, allowed, long_names, search, entry);
    // The loop ends at any code but kOk, so a search that fails at once gives an empty list, the
    // same as one that finds nothing.
    while (code == kOk) {
      names.push_back(entry.name);
      code = fs_->FindNext(search, entry);
    }
    fs_->FindClose(search);
    return names;
  }

  // Members are destroyed in reverse order, so fs_ goes first and its directories are still there
  // while it closes what it holds.
  ScopedTempDir tmp_, floppy_;
  std::unique_ptr<PosixFileSystem> fs_;
};

TEST_F(HostFileSystemTest, LargeFilesRemovedGoAtOnceAndWhatIsWrittenNextFindsTheirSpace) {
  // 17 << 20 is 17 MiB, or 17825792 bytes.
  const std::string large(17 << 20, 'L');
  tmp_.Write("ONE.TMP", large);
  tmp_.Write("TWO.TMP", large);
  tmp_.Write("KEPT.TMP", large);
  // KEPT.TMP and LINK.TMP are two names of one file. Removing LINK.TMP must not cut the data short
  // to give space back, since KEPT.TMP still leads to it; the size check below would show that.
  fs::create_hard_link(tmp_.path() / "KEPT.TMP", tmp_.path() / "LINK.TMP");
  // The second removal comes while the first file's space may still be given back.
  EXPECT_EQ(fs_->Delete("C:\\ONE.TMP"), kOk);
  EXPECT_EQ(fs_->Delete("C:\\TWO.TMP"), kOk);
  EXPECT_EQ(fs_->Delete("C:\\LINK.TMP"), kOk);
  // The names must be gone when Delete returns, even if the space follows later.
  EXPECT_FALSE(fs::exists(tmp_.path() / "ONE.TMP"));
  EXPECT_FALSE(fs::exists(tmp_.path() / "TWO.TMP"));
  EXPECT_EQ(fs::file_size(tmp_.path() / "KEPT.TMP"), large.size());
  Handle handle = -1;
  ASSERT_EQ(fs_->Open("C:\\NEXT.TMP", OpenKind::kCreate, handle), kOk);
  std::size_t done = 0;
  EXPECT_EQ(fs_->Write(handle, large.data(), large.size(), done), kOk);
  EXPECT_EQ(done, large.size());
  EXPECT_EQ(fs_->Close(handle), kOk);
  EXPECT_EQ(fs_->Delete("C:\\NEXT.TMP"), kOk);
}

TEST_F(HostFileSystemTest, ResolvesWithoutRegardToCaseExactNamePreferred) {
  tmp_.Write("Home/Ann/Files/Report.txt", "report");
  EXPECT_EQ(ReadAll("C:\\HOME\\ANN\\FILES\\REPORT.TXT"), "report");
  EXPECT_EQ(ReadAll("c:\\home\\ann\\files\\report.txt"), "report");
  // The steps . and .. are worked out along the way: HOME\.\ANN\..\ANN comes to HOME\ANN.
  EXPECT_EQ(ReadAll("C:\\HOME\\.\\ANN\\..\\ANN\\FILES\\REPORT.TXT"), "report");
  EXPECT_EQ(ReadAll("HOME\\ANN\\FILES\\REPORT.TXT"), "report");  // from the current directory
  // Case-only twins: the exact spelling wins, else the first in byte order.
  tmp_.Write("twins/README.TXT", "upper");
  tmp_.Write("twins/ReadMe.txt", "mixed");
  tmp_.Write("twins/readme.txt", "lower");
  EXPECT_EQ(ReadAll("C:\\twins\\ReadMe.txt"), "mixed");
  EXPECT_EQ(ReadAll("C:\\twins\\readme.txt"), "lower");
  // No twin is spelled Readme.TXT, so byte order decides. At the third letter A (41h) comes before
  // a (61h), which puts README.TXT ahead of ReadMe.txt and readme.txt.
  EXPECT_EQ(ReadAll("C:\\twins\\Readme.TXT"), "upper");
}

TEST_F(HostFileSystemTest, CreatesUnderItsOwnSpellingInTheResolvedDirectory) {
  tmp_.MakeDir("Mail");
  Handle handle = -1;
  // MAIL is found as the existing Mail, while the file is new and keeps the spelling of the call.
  ASSERT_EQ(fs_->Open("C:\\MAIL\\New File.TXT", OpenKind::kCreate, handle), kOk);
  std::size_t done = 0;
  EXPECT_EQ(fs_->Write(handle, "abc", 3, done), kOk);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(fs_->Close(handle), kOk);
  EXPECT_EQ(tmp_.Read("Mail/New File.TXT"), "abc");
  // Creating again through another case empties the same file.
  ASSERT_EQ(fs_->Open("C:\\mail\\new file.txt", OpenKind::kCreate, handle), kOk);
  fs_->Close(handle);
  EXPECT_TRUE(fs::exists(tmp_.path() / "Mail/New File.TXT"));
  EXPECT_EQ(fs::file_size(tmp_.path() / "Mail/New File.TXT"), 0u);
}

TEST_F(HostFileSystemTest, EveryListedNameOpensItsFile) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the b and
  // e of the name are hex digits.
  tmp_.Write(
      "names/\xC3\xBC"
      "ber.txt",
      "umlaut");
  tmp_.Write("names/bad\xFF.txt", "not utf-8");
  tmp_.Write("names/\xE6\x97\xA5.txt", "lacking");
  tmp_.Write("names/what?.txt", "question");
  tmp_.Write("names/say \"hi\".txt", "quotes");
  tmp_.Write("names/ctl\x01.txt", "control");
  std::vector<std::string> names = Search("C:\\NAMES\\*.*", true);
  // Each character without a DOS form shows as one FEh: the stray byte FFh, the control byte, each
  // quote, the question mark, and the three bytes of the last name, which are one character. The
  // two bytes of ü become the single byte 81h.
  std::vector<std::string> expected = {".",
                                       "..",
                                       "bad\xFE.txt",
                                       "ctl\xFE.txt",
                                       "say \xFEhi\xFE.txt",
                                       "what\xFE.txt",
                                       "\x81"
                                       "ber.txt",
                                       "\xFE.txt"};
  EXPECT_EQ(names, expected);
  std::vector<std::string> contents;
  // Starts at 2 to leave out the two dot entries, which are directories.
  for (std::size_t i = 2; i < names.size(); ++i)
    contents.push_back(ReadAll("C:\\NAMES\\" + names[i]));
  // In the order of the listing, so each shown name is proved to open its own file and not a
  // neighbour.
  EXPECT_EQ(contents, (std::vector<std::string>{"not utf-8", "control", "quotes", "question",
                                                "umlaut", "lacking"}));
  EXPECT_EQ(ReadAll("C:\\NAMES\\\x9A"
                    "BER.TXT"),
            "umlaut");  // Ü matches ü
}

TEST_F(HostFileSystemTest, ASearchTellsWhereEachEntryIsAndThatOneOpensAsListed) {
  // This name and the next differ in one byte, F6h against FCh, and neither is valid UTF-8. Both
  // are shown with two FEh bytes, so in a long listing only host_name tells them apart.
  tmp_.Write(
      "alike/Gr\xF6\xDF"
      "e.txt",
      "first");
  tmp_.Write(
      "alike/Gr\xFC\xDF"
      "e.txt",
      "second");
  tmp_.Write("alike/Bericht alt.doc", "alias");
  tmp_.MakeDir("alike/sub");
  ::mkfifo((tmp_.path() / "alike" / "pipe").c_str(), 0600);
  // The target is relative, so it is looked up from the directory the link lies in.
  fs::create_symlink("Bericht alt.doc", tmp_.path() / "alike" / "link");
  const std::string dir = (tmp_.path() / "alike").string();
  for (bool long_names : {true, false}) {
    SCOPED_TRACE(long_names);
    Handle search = -1;
    EntryInfo entry;
    std::vector<std::pair<std::string, std::string>> found;
    DosCode code = fs_->FindFirst("C:\\ALIKE\\*.*", 0x3F, long_names, search, entry);
    while (code == kOk) {
      EXPECT_EQ(entry.host_dir, dir);
      found.emplace_back(entry.name, entry.host_name);
      code = fs_->FindNext(search, entry);
    }
    fs_->FindClose(search);
    // The entries follow the bytes of the host names in both kinds of search. The long listing
    // shows the same name twice, while the short one must keep them apart: the first takes GR, two
    // FEh and E.TXT, and the second gets ~1 before its extension.
    std::vector<std::pair<std::string, std::string>> expected = {
        {".", "."},
        {"..", ".."},
        {long_names ? "Bericht alt.doc" : "BERICH~1.DOC", "Bericht alt.doc"},
        {long_names ? "Gr\xFE\xFE"
                      "e.txt"
                    : "GR\xFE\xFE"
                      "E.TXT",
         "Gr\xF6\xDF"
         "e.txt"},
        {long_names ? "Gr\xFE\xFE"
                      "e.txt"
                    : "GR\xFE\xFE"
                      "E~1.TXT",
         "Gr\xFC\xDF"
         "e.txt"},
        {long_names ? "link" : "LINK", "link"},
        {long_names ? "pipe" : "PIPE", "pipe"},
        {long_names ? "sub" : "SUB", "sub"}};
    EXPECT_EQ(found, expected);
  }
  // Takes the host directory and host name that a search reported, not a DOS path.
  auto read_listed = [&](std::string_view name) {
    Handle handle = -1;
    DosCode code = fs_->OpenListed(dir, name, handle);
    if (code != kOk) return "<" + std::to_string(code) + ">";
    std::string bytes(64, '\0');
    std::size_t done = 0;
    fs_->Read(handle, bytes.data(), bytes.size(), done);
    fs_->Close(handle);
    return bytes.substr(0, done);
  };
  EXPECT_EQ(read_listed("Gr\xF6\xDF"
                        "e.txt"),
            "first");
  EXPECT_EQ(read_listed("Gr\xFC\xDF"
                        "e.txt"),
            "second");
  EXPECT_EQ(read_listed("link"), "alias");  // followed, as a read by name is
  EXPECT_EQ(read_listed("pipe"), "<5>");    // never opened, so nothing waits on it
  EXPECT_EQ(read_listed("sub"), "<5>");
  EXPECT_EQ(read_listed("gone.txt"), "<2>");
  // Only one name of that directory: nothing that leads out of it.
  const std::string_view escapes[] = {"", ".", "..", "sub/../link", std::string_view("li\0nk", 6)};
  // sub/../link would lead to a file that exists, so it is refused for its form and not because
  // nothing is there. The last name is given with its length, so that the NUL inside it reaches
  // OpenListed instead of ending the string.
  for (std::string_view name : escapes) EXPECT_EQ(read_listed(name), "<2>") << name;

  // A listed directory is searched as that very one.
  tmp_.Write("alike/d\xF6/first.txt", "1");
  tmp_.Write("alike/d\xFC/second.txt", "2");
  // Each result carries the part of the host directory below dir, so the comparison shows which
  // directory was really searched. Both d directories would look the same under their shown names.
  auto list_listed = [&](std::string_view name) {
    std::vector<std::string> names;
    HostListing listing;
    DosCode code = fs_->ListListedEntries(dir, name, true, listing);
    if (code != kOk) return std::vector<std::string>{"<" + std::to_string(code) + ">"};
    for (std::size_t i = 0; i < listing.size(); ++i)
      names.push_back(std::string(listing.Name(i)) + " in " +
                      listing.HostDirectory().substr(dir.size()));
    return names;
  };
  EXPECT_EQ(list_listed("d\xFC"),
            (std::vector<std::string>{". in /d\xFC", ".. in /d\xFC", "second.txt in /d\xFC"}));
  // link leads to a file, and the last name would come back to the starting directory; both exist
  // and are still refused.
  for (std::string_view name : {"gone", "link", "..", "d\xF6/.."})
    EXPECT_EQ(list_listed(name), std::vector<std::string>{"<3>"}) << name;
}

TEST_F(HostFileSystemTest, StandInPrefersARealSquareAndElseFirstInByteOrder) {
  tmp_.Write("sq/a*b", "star");
  tmp_.Write("sq/a?b", "question");
  // FEh may stand for either character, and * (2Ah) comes before ? (3Fh).
  EXPECT_EQ(ReadAll("C:\\SQ\\A\xFE"
                    "B"),
            "star");  // '*' sorts before '?'
  tmp_.Write(
      "sq/a\xE2\x96\xA0"
      "b",
      "square");
  // The square is the character FEh really means. Its UTF-8 form starts with E2h and sorts after *
  // and ?, so byte order alone would still have given star.
  EXPECT_EQ(ReadAll("C:\\SQ\\a\xFE"
                    "b"),
            "square");
}

TEST_F(HostFileSystemTest, BothSearchKindsAndAliasesResolvedBack) {
  tmp_.Write("dir/Long File Name.txt", "long");
  tmp_.Write("dir/short.txt", "short");
  tmp_.Write("dir/README", "readme");
  tmp_.MakeDir("dir/Sub Folder");
  EXPECT_EQ(Search("C:\\DIR\\*.*", true),
            (std::vector<std::string>{".", "..", "Long File Name.txt", "README", "Sub Folder",
                                      "short.txt"}));
  // The short names keep the order of the host names, so SUBFOL~1 comes before SHORT.TXT: capital
  // S sorts before small s on the host. Names that already fit 8.3 are only raised to upper case
  // and get no number.
  EXPECT_EQ(
      Search("C:\\DIR\\*.*", false),
      (std::vector<std::string>{".", "..", "LONGFI~1.TXT", "README", "SUBFOL~1", "SHORT.TXT"}));
  EXPECT_EQ(ReadAll("C:\\DIR\\LONGFI~1.TXT"), "long");
  EXPECT_EQ(ReadAll("C:\\DIR\\longfi~1.txt"), "long");
  tmp_.Write("dir/Sub Folder/inner.txt", "inner");
  // An alias is also resolved in the middle of a path, not only as its last part.
  EXPECT_EQ(ReadAll("C:\\DIR\\SUBFOL~1\\INNER.TXT"), "inner");
  EXPECT_EQ(Search("C:\\DIR\\*.TXT", false),
            (std::vector<std::string>{"LONGFI~1.TXT", "SHORT.TXT"}));
  // Long names are matched without regard to case, and a star at the end takes in the extension
  // too.
  EXPECT_EQ(Search("C:\\DIR\\long*", true), (std::vector<std::string>{"Long File Name.txt"}));
}

TEST_F(HostFileSystemTest, DriveRootListsNoDotEntries) {
  tmp_.Write("a.txt", "");
  EXPECT_EQ(Search("C:\\*.*", true), (std::vector<std::string>{"a.txt"}));
  floppy_.Write("b.txt", "");
  EXPECT_EQ(Search("A:\\*.*", false), (std::vector<std::string>{"B.TXT"}));
  // A .. at the root of a drive stays at the root; otherwise the search would leave the mapped
  // directory for its host parent.
  EXPECT_EQ(Search("A:\\..\\*.*", false), (std::vector<std::string>{"B.TXT"}));
}

TEST_F(HostFileSystemTest, AttributesSizesAndFilters) {
  tmp_.Write("at/plain.txt", "12345");
  tmp_.Write("at/.hidden", "");
  tmp_.Write("at/locked", "");
  // Without the owner's write permission the file is reported as read-only.
  fs::permissions(tmp_.path() / "at/locked", fs::perms::owner_write, fs::perm_options::remove);
  tmp_.MakeDir("at/sub");
  ASSERT_EQ(::mkfifo((tmp_.path() / "at/pipe").c_str(), 0600), 0);
  struct Row {
    const char* path;
    std::uint8_t attr;
    std::uint64_t size;
  };
  // The attributes are sums of DOS bits: 01h read-only, 02h hidden, 04h system, 10h directory and
  // 20h archive. So .hidden gives 20h + 02h = 22h and locked gives 20h + 01h = 21h. The pipe is
  // neither file nor directory and shows as a system entry.
  const Row rows[] = {{"C:\\AT\\PLAIN.TXT", 0x20, 5},
                      {"C:\\AT\\.HIDDEN", 0x22, 0},
                      {"C:\\AT\\LOCKED", 0x21, 0},
                      {"C:\\AT\\SUB", 0x10, 0},
                      {"C:\\AT\\PIPE", 0x04, 0},
                      {"C:\\AT\\SUB\\.", 0x10, 0},
                      {"C:\\", 0x10, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EntryInfo info;
    ASSERT_EQ(fs_->Stat(row.path, info), kOk);
    EXPECT_EQ(info.attr, row.attr);
    EXPECT_EQ(info.size, row.size);
    // Among these rows exactly the ordinary files carry 20h, so the bit also gives the expected
    // value of regular.
    EXPECT_EQ(info.regular, (row.attr & 0x20) != 0);
  }
  // Hidden, system and directory entries come only when allowed.
  EXPECT_EQ(Search("C:\\AT\\*.*", true, 0), (std::vector<std::string>{"locked", "plain.txt"}));
  // Allowing directories brings in sub and the dot entries, but still neither the hidden file nor
  // the pipe.
  EXPECT_EQ(Search("C:\\AT\\*.*", true, kAttrDirectory),
            (std::vector<std::string>{".", "..", "locked", "plain.txt", "sub"}));
}

TEST_F(HostFileSystemTest, SearchDescribesEachEntryAsStatDoes) {
  tmp_.Write("at/plain.txt", "12345");
  tmp_.Write("at/.hidden", "");
  tmp_.MakeDir("at/sub");
  fs::create_symlink(tmp_.path() / "at/plain.txt", tmp_.path() / "at/link");
  // The target is never made. The search must list the link all the same, and Stat must answer for
  // it with the same values.
  fs::create_symlink(tmp_.path() / "at/missing", tmp_.path() / "at/dangling");
  Handle search = -1;
  EntryInfo entry;
  std::vector<std::string> seen;
  // Each entry is asked for again by its listed name, so the details a search gives cannot drift
  // from those of Stat.
  for (DosCode code = fs_->FindFirst("C:\\AT\\*.*", 0x3F, true, search, entry); code == kOk;
       code = fs_->FindNext(search, entry)) {
    SCOPED_TRACE(entry.name);
    seen.push_back(entry.name);
    EntryInfo info;
    ASSERT_EQ(fs_->Stat("C:\\AT\\" + entry.name, info), kOk);
    EXPECT_EQ(entry.attr, info.attr);
    EXPECT_EQ(entry.size, info.size);
    EXPECT_EQ(entry.regular, info.regular);
  }
  fs_->FindClose(search);
  EXPECT_EQ(seen, (std::vector<std::string>{".", "..", ".hidden", "dangling", "link", "plain.txt",
                                            "sub"}));
}

TEST_F(HostFileSystemTest, SearchesGiveBackTheirDirectory) {
  tmp_.Write("dir/a.txt", "");
  // Counting opens a descriptor of its own for /proc/self/fd, but it does so both times, so the
  // two counts can be compared.
  auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  auto before = open_descriptors();
  // With 100 rounds, one descriptor lost per search would show as 100 more at the end.
  for (int n = 0; n < 100; ++n) {
    Handle search = -1;
    EntryInfo entry;
    ASSERT_EQ(fs_->FindFirst("C:\\DIR\\*.*", 0x3F, true, search, entry), kOk);
    fs_->FindClose(search);
    // A search that finds nothing holds nothing.
    EXPECT_EQ(fs_->FindFirst("C:\\DIR\\*.BIN", 0x3F, true, search, entry), kFileNotFound);
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(HostFileSystemTest, SizesBeyondFourGigabytes) {
  std::string host = (tmp_.path() / "big.bin").string();
  int fd = ::open(host.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Gives the file its size without writing data, so the test does not have to fill 5 GiB. A size
  // kept in 32 bits would come out as 1 GiB, since 5 GiB less 4 GiB is left.
  ASSERT_EQ(::ftruncate(fd, 5LL << 30), 0);
  ::close(fd);
  EntryInfo info;
  ASSERT_EQ(fs_->Stat("C:\\BIG.BIN", info), kOk);
  EXPECT_EQ(info.size, 5ULL << 30);
}

TEST_F(HostFileSystemTest, ErrorCodes) {
  tmp_.Write("file.txt", "x");
  tmp_.MakeDir("dir");
  ASSERT_EQ(::mkfifo((tmp_.path() / "pipe").c_str(), 0600), 0);
  // A link to a device: opening it for appending is refused, as it does not lead to an ordinary
  // file.
  fs::create_symlink("/dev/null", tmp_.path() / "null");
  struct Row {
    const char* path;
    OpenKind kind;
    DosCode code;
  };
  // Only a missing last part gives kFileNotFound. A missing directory before it, or a file used as
  // a directory, gives kPathNotFound, even when no more than a dot follows the file. A letter that
  // is not mapped is kInvalidDrive, while a mapped one whose directory is missing is kNotReady.
  const Row rows[] = {
      {"C:\\MISSING.TXT", OpenKind::kRead, kFileNotFound},
      {"C:\\MISSING\\X.TXT", OpenKind::kRead, kPathNotFound},
      {"C:\\MISSING\\X.TXT", OpenKind::kCreate, kPathNotFound},
      {"C:\\FILE.TXT\\X.TXT", OpenKind::kCreate, kPathNotFound},
      {"C:\\FILE.TXT\\.", OpenKind::kRead, kPathNotFound},
      {"C:\\DIR", OpenKind::kRead, kAccessDenied},
      {"C:\\DIR", OpenKind::kCreate, kAccessDenied},
      {"C:\\", OpenKind::kRead, kAccessDenied},
      {"C:\\PIPE", OpenKind::kRead, kAccessDenied},  // refused, never waited on
      {"C:\\PIPE", OpenKind::kCreate, kAccessDenied},
      {"C:\\NULL", OpenKind::kAppend, kAccessDenied},
      {"C:\\NEW?.TXT", OpenKind::kCreate, kPathNotFound},
      {"C:\\MISSING.TXT", OpenKind::kAppend, kFileNotFound},
      {"Q:\\FILE.TXT", OpenKind::kRead, kInvalidDrive},
      {"1:\\FILE.TXT", OpenKind::kRead, kInvalidDrive},
      {"M:\\FILE.TXT", OpenKind::kRead, kNotReady},
      {"M:\\FILE.TXT", OpenKind::kCreate, kNotReady},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    // Starts at 99, so the check below proves that a failed Open sets the handle to -1 and does
    // not just leave it alone.
    Handle handle = 99;
    EXPECT_EQ(fs_->Open(row.path, row.kind, handle), row.code);
    EXPECT_EQ(handle, -1);
  }
  EntryInfo info;
  Handle search = 99;
  EXPECT_EQ(fs_->Stat("M:\\", info), kNotReady);
  EXPECT_EQ(fs_->FindFirst("M:\\*.*", 0x3F, true, search, info), kNotReady);
  EXPECT_EQ(fs_->FindFirst("C:\\MISSING\\*.*", 0x3F, true, search, info), kPathNotFound);
  // A short-name search without a match ends in kNoMoreFiles; the long-name search in
  // SearchesGiveBackTheirDirectory gets kFileNotFound for the same outcome.
  EXPECT_EQ(fs_->FindFirst("C:\\*.XYZ", 0x3F, false, search, info), kNoMoreFiles);
  EXPECT_EQ(search, -1);
  EXPECT_EQ(fs_->Delete("M:\\X"), kNotReady);
  EXPECT_EQ(fs_->Delete("C:\\MISSING.TXT"), kFileNotFound);
  EXPECT_EQ(fs_->Delete("C:\\DIR"), kAccessDenied);
  std::size_t done = 0;
  char byte;
  // 1234 was never given out by Open, so it must be refused and not passed on to the host as a
  // descriptor.
  EXPECT_EQ(fs_->Read(1234, &byte, 1, done), kInvalidHandle);
  EXPECT_EQ(fs_->Close(1234), kInvalidHandle);
}

TEST_F(HostFileSystemTest, CopyDataMovesTheRestOfAFileToTheEndOfAnother) {
  // Two whole blocks and three bytes, so the copy has to go round more than once and end on a
  // partial block.
  std::string bytes(2 * kCopyBlock + 3, '\0');
  // The values repeat every 253 bytes, so a block written twice or in the wrong place shows in the
  // comparison, unless the block size is a multiple of 253.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 253);
  tmp_.Write("in.bin", bytes);
  for (OpenKind kind : {OpenKind::kCreate, OpenKind::kAppend}) {
    SCOPED_TRACE(kind == OpenKind::kAppend ? "appending" : "created");
    // The old contents tell the two kinds apart: kCreate must drop them and kAppend must keep them
    // in front.
    tmp_.Write("out.bin", "old");
    Handle in = -1, out = -1;
    ASSERT_EQ(fs_->Open("C:\\IN.BIN", OpenKind::kRead, in), kOk);
    ASSERT_EQ(fs_->Open("C:\\OUT.BIN", kind, out), kOk);
    std::size_t done = 0;
    char first[5];
    // Moves the read position on by five bytes. CopyData has to start from there, which is why
    // five bytes are missing from the count and from the expected contents.
    ASSERT_EQ(fs_->Read(in, first, sizeof first, done), kOk);
    std::uint64_t copied = 0;
    EXPECT_EQ(fs_->CopyData(in, out, copied), kOk);
    EXPECT_EQ(copied, bytes.size() - 5);
    // copied is set anew by each call and not added to, so it falls back to 0 here.
    EXPECT_EQ(fs_->CopyData(in, out, copied), kOk);  // at the end nothing more comes
    EXPECT_EQ(copied, 0u);
    fs_->Close(in);
    fs_->Close(out);
    EXPECT_EQ(tmp_.Read("out.bin"), (kind == OpenKind::kAppend ? "old" : "") + bytes.substr(5));
  }
  std::uint64_t copied = 0;
  EXPECT_EQ(fs_->CopyData(1234, 1235, copied), kInvalidHandle);
}

TEST_F(HostFileSystemTest, CopyDataOntoAFullDiskStopsShortWith101) {
  tmp_.Write("in.bin", std::string(3 * kCopyBlock, 'c'));
  // The host's file size limit stands in for a full disk: it refuses with EFBIG.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal ignored,
  // the write fails with EFBIG instead.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  Handle in = -1, out = -1;
  ASSERT_EQ(fs_->Open("C:\\IN.BIN", OpenKind::kRead, in), kOk);
  ASSERT_EQ(fs_->Open("C:\\OUT.BIN", OpenKind::kCreate, out), kOk);
  struct rlimit small = saved;
  // One block and ten bytes lets the first block through and stops inside the second, so a partly
  // written block has to be counted too. Only the soft limit is lowered, so it can be raised again
  // afterwards.
  small.rlim_cur = kCopyBlock + 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::uint64_t copied = 0;
  // The code is kept and checked only after the limit and the handler are back, since both hold
  // for the whole process and would reach the tests that follow.
  DosCode code = fs_->CopyData(in, out, copied);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(code, kShortWrite);
  EXPECT_EQ(copied, kCopyBlock + 10);
  fs_->Close(in);
  fs_->Close(out);
  // The count reported must be what really lies on the disk.
  EXPECT_EQ(fs::file_size(tmp_.path() / "OUT.BIN"), kCopyBlock + 10);
}

TEST(HostFileSystemCopy, CopyDataBetweenTwoHostFileSystems) {
  // Where the kernel cannot copy between the two, the blocks must: the bytes are the same.
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm beside the temporary directory";
  ScopedTempDir tmp;
  std::string shm = "/dev/shm/korvaxi-XXXXXX";
  // mkdtemp writes the name it chose over the X characters, so shm holds the real directory from
  // here on.
  ASSERT_NE(::mkdtemp(shm.data()), nullptr);
  struct Removed {
    std::string dir;
    // Runs on every way out of the test, also when an ASSERT returns early. The error code form of
    // remove_all reports a failure there and does not throw it out of the destructor.
    ~Removed() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } removed{shm};
  // C: lies in the temporary directory and D: in /dev/shm, so each copy below goes from one to the
  // other. host is declared after removed and is therefore destroyed before the directory is
  // deleted.
  PosixFileSystem host({.drives = {{'C', tmp.path().string(), true}, {'D', shm, true}},
                        .program_file = (tmp.path() / "KORVAXI.EXE").string(),
                        .current_directory = tmp.path().string()});
  std::string bytes(2 * kCopyBlock + 1, 'x');
  // The first byte of the second block differs, so a block put in the wrong place cannot go
  // unnoticed.
  bytes[kCopyBlock] = 'y';
  tmp.Write("in.bin", bytes);
  // The second copy reads what the first one wrote, so comparing OUT.BIN at the end checks both
  // directions.
  const std::pair<const char*, const char*> copies[] = {{"C:\\IN.BIN", "D:\\MID.BIN"},
                                                        {"D:\\MID.BIN", "C:\\OUT.BIN"}};
  for (const auto& [from, to] : copies) {
    SCOPED_TRACE(from);
    Handle in = -1, out = -1;
    ASSERT_EQ(host.Open(from, OpenKind::kRead, in), kOk);
    ASSERT_EQ(host.Open(to, OpenKind::kCreate, out), kOk);
    std::uint64_t copied = 0;
    EXPECT_EQ(host.CopyData(in, out, copied), kOk);
    EXPECT_EQ(copied, bytes.size());
    host.Close(in);
    host.Close(out);
  }
  EXPECT_EQ(tmp.Read("OUT.BIN"), bytes);
}

TEST_F(HostFileSystemTest, ReplaceGivesTheNewNameInOneStep) {
  tmp_.Write("one.tmp", "one");
  tmp_.Write("two.tmp", "two");
  EXPECT_EQ(fs_->Replace("C:\\ONE.TMP", "C:\\BOX.IPS"), kOk);
  EXPECT_EQ(tmp_.Read("BOX.IPS"), "one");
  // The target exists this time. Its contents are replaced, but it keeps the host spelling
  // two.tmp, although the call says TWO.TMP.
  EXPECT_EQ(fs_->Replace("C:\\BOX.IPS", "C:\\TWO.TMP"), kOk);
  EXPECT_EQ(tmp_.Read("two.tmp"), "one");
  EXPECT_FALSE(fs::exists(tmp_.path() / "BOX.IPS"));
  EXPECT_EQ(fs_->Replace("C:\\GONE.TMP", "C:\\X.TMP"), kFileNotFound);
  EXPECT_EQ(fs_->SyncDirectory("C:\\"), kOk);
  EXPECT_EQ(fs_->Delete("C:\\TWO.TMP"), kOk);
  EXPECT_FALSE(fs::exists(tmp_.path() / "two.tmp"));
}

TEST_F(HostFileSystemTest, WritingNeverGoesThroughALinkAtTheName) {
  ScopedTempDir outside;
  std::string secret = outside.Write("secret.txt", "private").string();
  fs::create_symlink(secret, tmp_.path() / "link.tmp");
  // Writing through this link would make created.txt outside the drive.
  fs::create_symlink(outside.path() / "created.txt", tmp_.path() / "dangling.tmp");
  // A second hard link is an ordinary file by its type; only the link count shows that the data
  // has another name.
  ASSERT_EQ(::link(secret.c_str(), (tmp_.path() / "second.tmp").c_str()), 0);
  for (std::string name : {"link.tmp", "dangling.tmp", "second.tmp"}) {
    SCOPED_TRACE(name);
    std::string path = "C:\\" + name;
    Handle handle = -1;
    // Reading one's own file or appending through the link is refused; creating replaces
    // the link by a new file.
    if (name != "second.tmp") {
      EXPECT_EQ(fs_->Open(path, OpenKind::kReadOwn, handle), kAccessDenied);
    }
    EXPECT_EQ(fs_->Open(path, OpenKind::kAppend, handle), kAccessDenied);
    // Creating gives the name a new file and does not empty the old one, which would wipe
    // secret.txt through the link.
    ASSERT_EQ(fs_->Open(path, OpenKind::kCreate, handle), kOk);
    std::size_t done = 0;
    EXPECT_EQ(fs_->Write(handle, "new", 3, done), kOk);
    EXPECT_EQ(fs_->Close(handle), kOk);
    EXPECT_FALSE(fs::is_symlink(tmp_.path() / name));
    EXPECT_EQ(fs::hard_link_count(tmp_.path() / name), 1u);
    EXPECT_EQ(ReadAll(path), "new");
  }
  EXPECT_EQ(outside.Read("secret.txt"), "private");
  EXPECT_FALSE(fs::exists(outside.path() / "created.txt"));
  // The count is back from two to one: second.tmp has let go of the shared file.
  EXPECT_EQ(fs::hard_link_count(secret), 1u);
}

TEST_F(HostFileSystemTest, StatTellsALinkFromTheFileItLeadsTo) {
  tmp_.Write("plain.txt", "x");
  fs::create_symlink(tmp_.path() / "plain.txt", tmp_.path() / "link.txt");
  EntryInfo info;
  ASSERT_EQ(fs_->Stat("C:\\LINK.TXT", info), kOk);
  // link describes the name itself, while regular describes the file at its end, so both are true
  // here.
  EXPECT_TRUE(info.link);
  EXPECT_TRUE(info.regular);  // what it leads to
  ASSERT_EQ(fs_->Stat("C:\\PLAIN.TXT", info), kOk);
  EXPECT_FALSE(info.link);
  EXPECT_EQ(ReadAll("C:\\LINK.TXT"), "x");  // reading follows it
}

TEST_F(HostFileSystemTest, ADirectoryLockIsHeldByOneFileSystemAndDiesWithItsProcess) {
  tmp_.MakeDir("temp");
  HostFileSystemOptions options;
  options.drives = {{'C', tmp_.path().string(), true}};
  // options is passed as a copy, because the child below needs it again.
  PosixFileSystem other(options);
  EXPECT_EQ(fs_->LockDirectory("C:\\MISSING"), kPathNotFound);
  ASSERT_EQ(fs_->LockDirectory("C:\\TEMP"), kOk);
  // The two objects live in one process and still shut each other out, so the lock belongs to the
  // object and not to the process.
  EXPECT_EQ(other.LockDirectory("C:\\TEMP"), kSharingViolation);
  // Destroying the object gives its lock back.
  fs_.reset();
  EXPECT_EQ(other.LockDirectory("C:\\TEMP"), kOk);
  // A process killed outright leaves no lock behind.
  tmp_.MakeDir("killed");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    PosixFileSystem locker(options);
    // The child reports by one byte and then waits to be killed, so its destructor never runs and
    // cannot be what frees the lock.
    char ok = locker.LockDirectory("C:\\KILLED") == kOk ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // Waits for the child's byte, so that the lock is surely taken before the other object tries for
  // it.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_EQ(other.LockDirectory("C:\\KILLED"), kSharingViolation);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid has returned, so the child is gone and the host has closed its descriptors.
  EXPECT_EQ(other.LockDirectory("C:\\KILLED"), kOk);
  ::close(ready[0]);
  ::close(ready[1]);
}

// A directory held under its lock is worked in through its descriptor: once its name leads
// to another directory, the entries of that name are still made, read, renamed, removed and
// removed on a signal in the locked one, and the replacement is told. Given back, the name
// is followed again.
TEST_F(HostFileSystemTest, ALockedDirectoryIsWorkedInWhereverItsNameLeadsMeanwhile) {
  tmp_.MakeDir("import");
  // The same names exist in the other directory, so an operation that followed the path would
  // change these files and be caught by the checks on their contents.
  tmp_.Write("other/BOX.TMP", "another run's");
  tmp_.Write("other/SIGNAL.TMP", "another run's");
  Handle lock = -1;
  ASSERT_EQ(fs_->WaitForDirectoryLock("C:\\IMPORT", lock), kOk);
  EXPECT_FALSE(fs_->DirectoryReplaced(lock));
  // From here on C:\IMPORT leads by its name to other, while the locked directory is called locked
  // on the host.
  fs::rename(tmp_.path() / "import", tmp_.path() / "locked");
  fs::create_directory_symlink(tmp_.path() / "other", tmp_.path() / "import");
  EXPECT_TRUE(fs_->DirectoryReplaced(lock));

  Handle file = -1;
  // The directory is written in small letters here and in capitals at the lock; it must still be
  // recognised as the locked one.
  ASSERT_EQ(fs_->Open("c:\\import\\BOX.TMP", OpenKind::kCreateNew, file), kOk);
  std::size_t done = 0;
  ASSERT_EQ(fs_->Write(file, "mine", 4, done), kOk);
  ASSERT_EQ(fs_->Close(file), kOk);
  EntryInfo info;
  ASSERT_EQ(fs_->Stat("C:\\IMPORT\\box.tmp", info), kOk);
  // Four bytes is the size of mine; the file of that name in other has 13.
  EXPECT_EQ(info.size, 4u);
  EXPECT_EQ(ReadAll("C:\\IMPORT\\.\\BOX.TMP"), "mine");
  ASSERT_EQ(fs_->Replace("C:\\IMPORT\\BOX.TMP", "C:\\IMPORT\\BOX.IPS"), kOk);
  EXPECT_EQ(fs_->SyncDirectory("C:\\IMPORT"), kOk);
  // Looked up on the host under the directory's new name, which proves where the entry was made.
  EXPECT_EQ(tmp_.Read("locked/BOX.IPS"), "mine");
  EXPECT_FALSE(fs::exists(tmp_.path() / "locked/BOX.TMP"));
  EXPECT_EQ(fs_->Delete("C:\\IMPORT\\BOX.IPS"), kOk);
  EXPECT_FALSE(fs::exists(tmp_.path() / "locked/BOX.IPS"));
  tmp_.Write("locked/SIGNAL.TMP", "mine");
  fs_->RemoveOnSignal("C:\\IMPORT\\SIGNAL.TMP");
  // Does the removal at once, without a signal being raised.
  RemoveScratchFilesNow();
  EXPECT_FALSE(fs::exists(tmp_.path() / "locked/SIGNAL.TMP"));
  EXPECT_EQ(tmp_.Read("other/BOX.TMP"), "another run's");
  EXPECT_EQ(tmp_.Read("other/SIGNAL.TMP"), "another run's");
  EXPECT_FALSE(fs::exists(tmp_.path() / "other/BOX.IPS"));

  // Given back, nothing is removed there on a signal any more, and the name leads on.
  tmp_.Write("locked/LATE.TMP", "mine");
  // Registered while the lock is held. Giving the lock back must drop it again, or the next call
  // would remove the file.
  fs_->RemoveOnSignal("C:\\IMPORT\\LATE.TMP");
  fs_->UnlockDirectory(lock);
  RemoveScratchFilesNow();
  EXPECT_TRUE(fs::exists(tmp_.path() / "locked/LATE.TMP"));
  // The path follows the link again and reaches the file in other.
  EXPECT_EQ(ReadAll("C:\\IMPORT\\BOX.TMP"), "another run's");
}

TEST_F(HostFileSystemTest, DrivesAndLongNames) {
  EXPECT_TRUE(fs_->HasLongNames('C'));
  EXPECT_TRUE(fs_->HasLongNames('c'));
  EXPECT_FALSE(fs_->HasLongNames('A'));
  EXPECT_FALSE(fs_->HasLongNames('Q'));
  // A letter counts as there once it is mapped, even though its directory is missing.
  EXPECT_TRUE(fs_->DriveExists('M'));
  EXPECT_FALSE(fs_->DriveExists('Q'));
}

TEST(HostFileSystemPaths, RelativePathsStartInTheCurrentDirectory) {
  ScopedTempDir tmp;
  tmp.Write("x.txt", "root");
  tmp.Write("Sub/x.txt", "sub");
  HostFileSystemOptions options;
  // Both letters lead to the same host directory, and the current directory is taken to lie on C:.
  options.drives = {{'C', tmp.path().string(), true}, {'D', tmp.path().string(), true}};
  options.current_directory = (tmp.path() / "Sub").string();
  PosixFileSystem fs(std::move(options));
  // The drive letter alone does not mean the root: C:X.TXT starts in Sub. D: is not the current
  // drive, so D:X.TXT starts at its root.
  for (auto [path, want] : {std::pair{"C:X.TXT", "sub"},
                            {"X.TXT", "sub"},
                            {"..\\X.TXT", "root"},
                            {"\\X.TXT", "root"},
                            {"C:\\X.TXT", "root"},
                            {"D:X.TXT", "root"}}) {
    SCOPED_TRACE(path);
    EntryInfo info;
    ASSERT_EQ(fs.Stat(path, info), kOk);
    // The two files are told apart by size, three bytes for sub and four for root.
    EXPECT_EQ(info.size, std::string_view(want).size());
  }
}

TEST(HostFileSystemPaths, CurrentDirectoryAndProgramFileUnderTheLongestPrefix) {
  ScopedTempDir tmp;
  tmp.MakeDir(
      "xp/\xC3\xBC"
      "ber");
  HostFileSystemOptions options;
  // Both drives hold the directory xp. D: is mapped deeper, so it has to win over C: although it
  // comes later in the list.
  options.drives = {{'C', "/", true}, {'D', (tmp.path() / "xp").string(), true}};
  options.current_directory = (tmp.path() /
                               "xp/\xC3\xBC"
                               "ber")
                                  .string();
  options.program_file = (tmp.path() / "xp/korvaxi").string();
  // This object hides the alias fs for plain use, but a name before :: is looked up only among
  // namespaces and types, so fs::canonical below still means std::filesystem.
  PosixFileSystem fs(std::move(options));
  EXPECT_EQ(fs.CurrentDirectory(),
            "D:\\\x81"
            "ber");
  EXPECT_EQ(fs.ProgramFile(), "D:\\korvaxi");
  // The directory above xp is outside D:, so only C: can hold it.
  EXPECT_EQ(fs.DosPathOf(tmp.path().string()).substr(0, 3), "C:\\");
  EXPECT_EQ(fs.DosPathOf((tmp.path() / "xp").string()), "D:\\");

  // A drive mapped through a link still holds the current directory the host reports.
  fs::create_directory_symlink(tmp.path() / "xp", tmp.path() / "link");
  HostFileSystemOptions linked;
  linked.drives = {{'C', "/", true}, {'L', (tmp.path() / "link").string(), true}};
  // This path does not begin with the text of the mapped directory, so the link has to be resolved
  // before the two are compared. Otherwise C: would be chosen.
  linked.current_directory = fs::canonical(tmp.path() / "xp").string();
  EXPECT_EQ(PosixFileSystem(std::move(linked)).CurrentDirectory(), "L:\\");

  HostFileSystemOptions outside;
  outside.drives = {{'D', (tmp.path() / "xp").string(), true}};
  outside.current_directory = "/";
  // The current directory lies on no mapped drive, so the root of the one drive there is serves
  // instead.
  EXPECT_EQ(PosixFileSystem(std::move(outside)).CurrentDirectory(), "D:\\");
  // Without any drives the default map applies, which has C:.
  EXPECT_EQ(PosixFileSystem({}).CurrentDirectory().substr(0, 3), "C:\\");
}

// A drive without long names tells a host path in the 8.3 forms its listing shows, and the
// path told leads back to the same file.
TEST(HostFileSystemPaths, ADriveWithoutLongNamesTellsPathsInTheirShortForms) {
  ScopedTempDir tmp;
  tmp.Write("Langer Ordnername/sub/Eine lange Datei.txt", "abc");
  // Sorts before Eine lange Datei.txt, as A comes before D, and shortens to the same six letters.
  // It therefore takes EINELA~1, and the file asked for gets ~2 although it was made first.
  tmp.Write("Langer Ordnername/sub/Eine lange Anzeige.txt", "other");
  HostFileSystemOptions options;
  options.drives = {{'C', "/", true}, {'A', tmp.path().string(), false}};
  options.current_directory = "/";
  PosixFileSystem fs(std::move(options));
  const std::string dos =
      fs.DosPathOf((tmp.path() / "Langer Ordnername/sub/Eine lange Datei.txt").string());
  EXPECT_EQ(dos, "A:\\LANGER~1\\SUB\\EINELA~2.TXT");
  EntryInfo info;
  ASSERT_EQ(fs.Stat(dos, info), kOk);
  // Three bytes is abc; the other file has five, so a wrong alias number would show here.
  EXPECT_EQ(info.size, 3u);
  // A directory on the path is told by its alias too when it is the last part.
  EXPECT_EQ(fs.DosPathOf((tmp.path() / "Langer Ordnername").string()), "A:\\LANGER~1");
}

}  // namespace
}  // namespace korvaxi::platform
