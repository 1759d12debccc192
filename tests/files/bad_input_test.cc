/*
 * Puts names built from nearly all byte values, and paths that are too long or malformed, through
 * the long-name functions. Names are made on the host or created through OpenLongFile, then listed
 * with FindFirstLong and FindNextLong and opened again as listed, so listing and opening have to
 * agree. Paths that cannot work must come back as a code. A LongSearchRec carries a search from
 * its first find to FindCloseLong.
 */
#include <filesystem>
#include <fstream>
#include <set>

#include "files/file_reader.h"
#include "files/file_writer.h"
#include "files_fixture.h"

namespace korvaxi {
namespace {

using testing::FilesTest;

// Opens `path` for reading and gives its bytes, or "<code>".
std::string ReadThrough(FileServices& files, const std::string& path) {
  FileReader file(files);
  if (DosCode IoError = OpenLongFile(file, path))
    return std::string("<").append(std::to_string(IoError)).append(">");
  // The files read here hold at most three digits, so one read of 64 bytes takes all of them.
  char buffer[64];
  return std::string(buffer, file.Read(buffer, sizeof buffer).done);
}

TEST_F(FilesTest, HostNamesOfEveryByteOpenThroughTheirListedNames) {
  std::filesystem::create_directories(dir_.path() / "all");
  for (int byte = 1; byte < 256; ++byte) {
    // A slash separates directories on the host, and NUL, left out by starting at 1, would end the
    // name. 255 values less the slash leave 254 files.
    if (byte == '/') continue;
    // The number in front keeps names apart that differ in case alone: byte 65 gives "65 A", byte
    // 97 gives "97 a".
    std::string name = std::to_string(byte) + " " + std::string(1, static_cast<char>(byte));
    std::ofstream(dir_.path() / "all" / name, std::ios::binary) << byte;
  }
  for (const char* drive : {"C:", "A:"}) {
    SCOPED_TRACE(drive);
    std::string dir = std::string(drive) + "\\ALL\\";
    LongSearchRec search;
    std::set<std::string> contents;
    for (DosCode DosResult = FindFirstLong(files_, dir + "*.*", 0x3F, search); DosResult == 0;
         DosResult = FindNextLong(files_, search)) {
      if ((search.Attributes & platform::kAttrDirectory) == 0) {
        std::string path = dir + search.FoundName;
        // The path code never meets a character it would strip or split at.
        std::string stripped = path;
        StripInvalidChars(stripped);
        EXPECT_EQ(stripped, path);
        EXPECT_EQ(NamePart(path), search.FoundName);
        std::string content = ReadThrough(files_, path);
        // The long name starts with the number the file holds.
        if (drive[0] == 'C') {
          EXPECT_TRUE(search.FoundName.starts_with(content + " ")) << path;
        }
        // A set drops repeats, so two listed names that led to the same file would leave fewer
        // than 254 entries.
        contents.insert(content);
      }
    }
    FindCloseLong(files_, search);
    EXPECT_EQ(contents.size(), 254u);  // each listed name reached its own file
  }
}

TEST_F(FilesTest, DosNamesOfEveryByteAreCreatedAndFoundAgain) {
  dir_.MakeDir("made");
  int created = 0;
  for (int byte = 1; byte < 256; ++byte) {
    std::string name = "C:\\MADE\\n" + std::string(1, static_cast<char>(byte)) + ".txt";
    FileWriter file(files_);
    DosCode IoError = OpenLongFile(file, name);
    // A backslash or slash splits the name, a bar is no name character.
    if (byte == '\\' || byte == '/' || byte == '|') {
      // With a backslash the path becomes C:\MADE\n\.txt, and no directory n was made.
      EXPECT_EQ(IoError, platform::kPathNotFound);
      continue;
    }
    if (IoError != 0) {
      ADD_FAILURE() << "byte " << byte << " code " << IoError;
      continue;
    }
    ++created;
  }
  // 255 values less the three refused ones. This counts opens that worked, not files: a question
  // mark is stripped from a new name, so that byte leads to plain n.txt.
  EXPECT_EQ(created, 252);
  LongSearchRec search;
  for (DosCode DosResult = FindFirstLong(files_, "C:\\MADE\\*.*", 0, search); DosResult == 0;
       DosResult = FindNextLong(files_, search)) {
    // Nothing was written, so an empty string means the open worked; a failed one would give
    // "<code>".
    EXPECT_EQ(ReadThrough(files_, "C:\\MADE\\" + search.FoundName), "");
  }
  FindCloseLong(files_, search);
}

TEST_F(FilesTest, OverLongAndBrokenPathsGiveCodes) {
  std::string long_name(5000, 'x');
  struct Row {
    // Must be a std::string because one row holds a NUL: its explicit length of 6 carries the
    // bytes past it.
    std::string path;
    bool create;
    DosCode code;
  };
  const Row rows[] = {
      {"C:\\" + long_name, true, platform::kPathNotFound},
      {"C:\\" + long_name + "\\x", false, platform::kPathNotFound},
      {"C:\\a\\" + long_name, false, platform::kPathNotFound},
      {std::string("C:\\x\0y", 6), false, platform::kPathNotFound},  // never cut at the NUL
      {"\xFF:\\x", false, platform::kPathNotFound},  // no drive: the directory \xFF is missing
      {"C:\\\\\\x.txt", true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.substr(0, 40));
    FileReader in(files_);
    FileWriter out(files_);
    EXPECT_EQ(row.create ? OpenLongFile(out, row.path) : OpenLongFile(in, row.path), row.code);
  }
  EXPECT_FALSE(DirectoryExists(files_, "C:\\" + long_name));
  LongSearchRec search;
  EXPECT_NE(FindFirstLong(files_, "C:\\" + long_name + "\\*.*", 0x3F, search), 0);
  FindCloseLong(files_, search);
}

}  // namespace
}  // namespace korvaxi
