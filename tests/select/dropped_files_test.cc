#include "select/dropped_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/host_file_system.h"
#include "support/temp_dir.h"

namespace korvaxi {
namespace {

using Paths = std::optional<std::vector<std::string>>;

// What terminals paste for files dragged onto them, and texts that are no such list.
TEST(DroppedHostPaths, ReadsShellQuotingAndFileUrls) {
  const struct {
    const char* pasted;
    Paths paths;
  } cases[] = {
      {"/home/ann/a.txt", Paths{{"/home/ann/a.txt"}}},
      {"'/home/ann/Bericht \xC3\xBC"
       "ber.txt' ",
       Paths{{"/home/ann/Bericht \xC3\xBC"
              "ber.txt"}}},
      {"'/tmp/it'\\''s' \"/tmp/say \\\"hi\\\" \\$x \\n\"",
       Paths{{"/tmp/it's", "/tmp/say \"hi\" $x \\n"}}},
      {"/tmp/a\\ b.txt\t/tmp/c.txt\r\n/tmp/d.txt\n",
       Paths{{"/tmp/a b.txt", "/tmp/c.txt", "/tmp/d.txt"}}},
      {"file:///tmp/a%20b%C3%A4.txt\r\nfile://localhost/tmp//c.txt",
       Paths{{"/tmp/a b\xC3\xA4.txt", "/tmp/c.txt"}}},
      {"'file:///tmp/x.txt'", Paths{{"/tmp/x.txt"}}},
      {"file:///tmp/it's%20(1).txt file:///tmp/\"q\"", Paths{{"/tmp/it's (1).txt", "/tmp/\"q\""}}},
      {"", std::nullopt},
      {" \r\n", std::nullopt},
      {"telefon", std::nullopt},           // text typed elsewhere
      {"/tmp/a.txt hallo", std::nullopt},  // one word that is no path
      {"'/tmp/open", std::nullopt},        // a quote left open
      {"\"/tmp/open", std::nullopt},
      {"/tmp/a\\", std::nullopt},            // a backslash at the very end
      {"/tmp/../etc/passwd", std::nullopt},  // no walks up or in place
      {"/tmp/./a", std::nullopt},
      {"/tmp/dir/", std::nullopt},                // a directory
      {"file://other.host/tmp/a", std::nullopt},  // another machine's file
      {"file:///tmp/a%2", std::nullopt},          // an escape cut short
      {"file:///tmp/a%zz", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},  // NUL in a name
      {"http://example.org/a.txt", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    EXPECT_EQ(DroppedHostPaths(c.pasted), c.paths);
  }
}

// Only a paste of existing plain files on mapped drives counts, each as its directory lists
// it; one that is missing, a directory or a FIFO, or outside every drive, makes none count.
TEST(DroppedFiles, EveryFileMustBeAPlainFileOnAMappedDrive) {
  testing::ScopedTempDir c, outside;
  c.Write(
      "FILES/Bericht \xC3\xBC"
      "ber.txt",
      "12345");
  c.Write("FILES/b.bin", "1234567");
  c.MakeDir("FILES/SUB");
  outside.Write("o.txt", "x");
  const std::string root = c.path().string();
  ASSERT_EQ(::mkfifo((root + "/FILES/fifo").c_str(), 0600), 0);
  platform::HostFileSystemOptions options;
  options.drives = {{'C', root, true}};
  options.program_file = root + "/korvaxi";
  options.current_directory = root;
  std::unique_ptr<platform::Host> host = platform::MakeHostFileSystem(options);
  FileServices files(*host);

  const std::string pasted = "'" + root +
                             "/FILES/Bericht \xC3\xBC"
                             "ber.txt' file://" +
                             root + "/FILES/b.bin\n";
  std::vector<MarkedEntry> found = DroppedFiles(files, pasted);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Directory, "C:\\FILES\\");
  EXPECT_EQ(found[0].HostDirectory, root + "/FILES");
  EXPECT_EQ(found[0].Entry.Name,
            "Bericht \x81"
            "ber.txt");
  EXPECT_EQ(found[0].Entry.HostName,
            "Bericht \xC3\xBC"
            "ber.txt");
  EXPECT_EQ(found[0].Entry.Size, 5u);
  EXPECT_EQ(found[1].Directory + found[1].Entry.Name, "C:\\FILES\\b.bin");
  EXPECT_EQ(found[1].Entry.Size, 7u);
  for (const std::string& other : {root + "/FILES/gone.txt", root + "/FILES/SUB",
                                   root + "/FILES/fifo", outside.path().string() + "/o.txt"}) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(DroppedFiles(files, root + "/FILES/b.bin " + other).empty());
  }
}

TEST(DroppedFiles, TheQuestionNamesTheFilesAndCountsThoseBeyondTheBox) {
  std::vector<MarkedEntry> files{{"C:\\FILES\\", "/f", DirEntry{"a.txt", 0x20, 1, "a.txt"}}};
  EXPECT_EQ(DroppedFilesQuestion(files), "C:\\FILES\\a.txt\n\nDiese Datei anh\x84ngen? (J/N)");
  for (int k = 0; k < 19; ++k) files.push_back(files.front());
  std::string question = DroppedFilesQuestion(files);
  EXPECT_EQ(std::count(question.begin(), question.end(), '\n'), 16 + 2);
  EXPECT_NE(question.find("\nund 4 weitere\n\nDiese 20 Dateien anh\x84ngen? (J/N)"),
            std::string::npos);
}

}  // namespace
}  // namespace korvaxi
