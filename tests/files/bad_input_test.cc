#include <filesystem>
#include <fstream>
#include <set>

#include "files_fixture.h"

namespace korvaxi {
namespace {

using testing::FilesTest;

// Opens `path` for reading and gives its bytes, or "<code>".
std::string ReadThrough(FileServices& files, const std::string& path) {
  LongFile file;
  OpenLongFile(files, file, path, 0);
  if (files.IoError != 0) return std::string("<").append(std::to_string(files.IoError)).append(">");
  char buffer[64];
  std::size_t done = BlockRead(files, file, buffer, sizeof buffer);
  CloseLongFile(files, file);
  return std::string(buffer, done);
}

TEST_F(FilesTest, HostNamesOfEveryByteOpenThroughTheirListedNames) {
  std::filesystem::create_directories(dir_.path() / "all");
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == '/') continue;
    std::string name = std::to_string(byte) + " " + std::string(1, static_cast<char>(byte));
    std::ofstream(dir_.path() / "all" / name, std::ios::binary) << byte;
  }
  for (const char* drive : {"C:", "A:"}) {
    SCOPED_TRACE(drive);
    std::string dir = std::string(drive) + "\\ALL\\";
    LongSearchRec search;
    std::set<std::string> contents;
    FindFirstLong(files_, dir + "*.*", 0x3F, search);
    while (files_.DosResult == 0) {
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
        contents.insert(content);
      }
      FindNextLong(files_, search);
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
    LongFile file;
    OpenLongFile(files_, file, name, 2);
    // A backslash or slash splits the name, a bar is no name character.
    if (byte == '\\' || byte == '/' || byte == '|') {
      EXPECT_EQ(files_.IoError, platform::kPathNotFound);
      continue;
    }
    if (files_.IoError != 0) {
      ADD_FAILURE() << "byte " << byte << " code " << files_.IoError;
      continue;
    }
    ++created;
    CloseLongFile(files_, file);
  }
  EXPECT_EQ(created, 252);
  LongSearchRec search;
  FindFirstLong(files_, "C:\\MADE\\*.*", 0, search);
  while (files_.DosResult == 0) {
    EXPECT_EQ(ReadThrough(files_, "C:\\MADE\\" + search.FoundName), "");
    FindNextLong(files_, search);
  }
  FindCloseLong(files_, search);
}

TEST_F(FilesTest, OverLongAndBrokenPathsGiveCodes) {
  std::string long_name(5000, 'x');
  struct Row {
    std::string path;
    int mode;
    std::uint16_t code;
  };
  const Row rows[] = {
      {"C:\\" + long_name, 2, platform::kPathNotFound},
      {"C:\\" + long_name + "\\x", 0, platform::kPathNotFound},
      {"C:\\a\\" + long_name, 0, platform::kPathNotFound},
      {std::string("C:\\x\0y", 6), 0, platform::kFileNotFound},
      {"\xFF:\\x", 0, platform::kPathNotFound},  // no drive: the directory \xFF is missing
      {"C:\\\\\\x.txt", 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.substr(0, 40));
    LongFile file;
    OpenLongFile(files_, file, row.path, row.mode);
    EXPECT_EQ(files_.IoError, row.code);
    if (file.IsOpen()) CloseLongFile(files_, file);
  }
  EXPECT_FALSE(DirectoryExists(files_, "C:\\" + long_name));
  LongSearchRec search;
  FindFirstLong(files_, "C:\\" + long_name + "\\*.*", 0x3F, search);
  EXPECT_NE(files_.DosResult, 0);
  FindCloseLong(files_, search);
}

}  // namespace
}  // namespace korvaxi
