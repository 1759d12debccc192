/*
 * Checks how ReadSettings turns the text of KORVAXI.INI into a Settings value, an error code and a
 * note of the refused statement. A case writes its text to a DOS drive built for the test, reads
 * it into fresh settings and compares the fields. Settings are reset between reads, but
 * directories made or removed on the drive stay so until the test ends. Most cases put a valid
 * SOURCEDIR line first, because without a usable source directory the result is kBadSourceDir,
 * which would hide the error under test.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/dos_drive.h"

namespace korvaxi {
namespace {

using namespace std::string_literals;

// Members are built in the order they are declared: files_ takes the file system of drive_, so
// drive_ must stay above it.
class ReadSettingsTest : public ::testing::Test {
 protected:
  ReadSettingsTest() {
    // The directory that kGood names; a SOURCEDIR that does not exist gives kBadSourceDir.
    drive_.dir().MakeDir("FILES");
    // The default autoexec directory, needed by every case that names no other: without it even a
    // good file ends in kBadAutoexecDir.
    drive_.dir().MakeDir("AUTOEXEC");
  }

  ErrorCode Read(const std::string& ini) {
    drive_.dir().Write("KORVAXI.INI", ini);
    return ReadAgain();
  }
  // Reads whatever is on the drive now; called without Read before it, it meets a drive where the
  // fixture has put no KORVAXI.INI.
  ErrorCode ReadAgain() {
    // Values of the case before must not linger, or a statement that was not applied could seem to
    // have been.
    settings_ = Settings{};
    return ReadSettings(files_, settings_);
  }

  testing::DosDrive drive_;
  FileServices files_{drive_.fs()};
  Settings settings_;
};

constexpr ErrorCode kNone = ErrorCode::kNone;
constexpr ErrorCode kIniUnreadable = ErrorCode::kIniUnreadable;
constexpr ErrorCode kBadSourceDir = ErrorCode::kBadSourceDir;
constexpr ErrorCode kBadAutoexecDir = ErrorCode::kBadAutoexecDir;
constexpr ErrorCode kUnknownCommand = ErrorCode::kUnknownCommand;

constexpr const char* kGood = "SOURCEDIR=C:\\FILES\r\n";

TEST_F(ReadSettingsTest, StatementsAndErrorCodes) {
  struct Case {
    const char* what;
    std::string ini;
    ErrorCode error;
    // Left out, a directory is not compared; an empty string is compared and demands an empty
    // field.
    std::optional<std::string> source_dir = std::nullopt;
    std::optional<std::string> start_dir = std::nullopt;
  };
  // Reading stops at the first refused statement. COLOUR=RED after SOURCEDIR therefore gives
  // kUnknownCommand with C:\FILES kept, while before it SOURCEDIR is not reached, stays empty, and
  // kBadSourceDir is reported instead. Texts with a NUL inside need the s suffix, since a plain
  // literal would end there when made into a string.
  const Case cases[] = {
      {"comments and empty lines only", ";comment\r\n\r\n;SOURCEDIR=C:\\FILES\r\n\r\n",
       kBadSourceDir},
      {"small letters", "sourcedir=c:\\files\r\n", kNone, "C:\\FILES", "C:\\FILES\\"},
      {"any character after the key", "SOURCEDIR:C:\\FILES\r\n", kNone, "C:\\FILES", "C:\\FILES\\"},
      {"trailing backslash kept once", "SOURCEDIR=C:\\FILES\\\r\n", kNone, "C:\\FILES",
       "C:\\FILES\\"},
      {"drive root", "SOURCEDIR=C:\\\r\n", kNone, "C:", "C:\\"},
      {"later statement wins", "SOURCEDIR=C:\\NONE\r\nSOURCEDIR=C:\\FILES\r\n", kNone, "C:\\FILES"},
      {"missing directory", "SOURCEDIR=C:\\NONE\r\n", kBadSourceDir, "C:\\NONE"},
      {"statement after a blank", std::string(kGood) + " XPTEMPDIR=C:\\T\r\n", kUnknownCommand},
      {"blank before a comment", std::string(kGood) + " ;comment\r\n", kUnknownCommand},
      {"unknown key after SOURCEDIR", std::string(kGood) + "COLOUR=RED\r\n", kUnknownCommand,
       "C:\\FILES"},
      {"unknown key before SOURCEDIR", "COLOUR=RED\r\n" + std::string(kGood), kBadSourceDir, ""},
      {"MIME: without =", std::string(kGood) + "MIME:JPG\r\n", kUnknownCommand},
      {"ADDHEADER with a bare LF", std::string(kGood) + "ADDHEADER=X-A: 1\nTYP: BIN\r\n",
       kUnknownCommand},
      {"ADDHEADER with a NUL", std::string(kGood) + "ADDHEADER=X-A: 1"s + '\0' + "2\r\n",
       kUnknownCommand},
      {"ADDHEADER with an escape", std::string(kGood) + "ADDHEADER=X-A: \x1b[m\r\n",
       kUnknownCommand},
      {"ADDHEADER with a TAB", std::string(kGood) + "ADDHEADER=X-A:\t1\r\n", kNone},
      {"MIME: without extension", std::string(kGood) + "MIME:=image/jpeg\r\n", kUnknownCommand},
      {"nothing after an 8 is applied", std::string(kGood) + "BAD\r\nSOURCEDIR=C:\\NONE\r\n",
       kUnknownCommand, "C:\\FILES"},
      {"only CR ends a line", "SOURCEDIR=C:\\FILES\rXPTEMPDIR=C:\\T\r", kNone, "C:\\FILES"},
      {"1Ah ends the file", std::string(kGood) + "\x1A" + "BAD\r\n", kNone, "C:\\FILES"},
      {"1Ah inside a line", "SOURCEDIR=C:\\FILES\x1A\\MORE\r\n", kNone, "C:\\FILES"},
      {"no line end at the end", "SOURCEDIR=C:\\FILES", kNone, "C:\\FILES"},
      {"binary bytes", "SOURCEDIR=C:\\FILES\r\n\0\xFF\x01\x80\r\n"s, kUnknownCommand, "C:\\FILES"},
      {"empty value: the root of the current drive", "SOURCEDIR=\r\n", kNone, "\\", "\\"},
      {"the root of the current drive", "SOURCEDIR=\\\r\n", kNone, "\\", "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.ini), c.error);
    if (c.source_dir) {
      EXPECT_EQ(settings_.SourceDir, *c.source_dir);
    }
    if (c.start_dir) {
      EXPECT_EQ(settings_.StartDir, *c.start_dir);
    }
  }
}

// The first statement that is not applied is kept with its line number and the reason, so
// that the user can be told which line to mend; comments, empty lines and a line too long
// for one statement count as one line each.
TEST_F(ReadSettingsTest, TheFirstRefusedStatementIsKept) {
  struct Case {
    const char* what;
    std::string ini;
    // Counted from 1; 0 means that no statement was refused.
    int line;
    std::string text;
    std::string reason_start;
  };
  const Case cases[] = {
      {"all applied", std::string(kGood) + ";comment\r\n", 0, "", ""},
      {"unknown key",
       ";c\r\n\r\n;"s + std::string(300, 'A') + "\r\n" + kGood + "COLOUR=RED\r\nBAD\r\n", 5,
       "COLOUR=RED", "it begins with none of the keys SOURCEDIR"},
      {"blank before the key", std::string(kGood) + " XPTEMPDIR=C:\\T\r\n", 2, " XPTEMPDIR=C:\\T",
       "it begins with none of the keys"},
      {"before SOURCEDIR", "COLOUR=RED\r\n" + std::string(kGood), 1, "COLOUR=RED",
       "it begins with none of the keys"},
      {"MIME: without =", std::string(kGood) + "MIME:JPG\r\n", 2, "MIME:JPG",
       "a MIME: line needs an extension and '='"},
      {"ADDHEADER with a NUL", std::string(kGood) + "ADDHEADER=A"s + '\0' + "\r\n", 2,
       "ADDHEADER=A"s + '\0', "the ADDHEADER= value holds a control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read(c.ini);
    EXPECT_EQ(settings_.Refused.Line, c.line);
    EXPECT_EQ(settings_.Refused.Text, c.text);
    // Only the start of the reason is compared, so its later wording may change freely; an empty
    // reason_start matches any reason.
    EXPECT_EQ(std::string(settings_.Refused.Reason).substr(0, c.reason_start.size()),
              c.reason_start);
  }
}

TEST_F(ReadSettingsTest, DirectoriesDefaultBesideTheProgram) {
  drive_.dir().MakeDir("TEMP");
  EXPECT_EQ(Read(kGood), kNone);
  EXPECT_EQ(settings_.AutoexecDir, "C:\\AUTOEXEC");
  EXPECT_EQ(settings_.TempDir, "C:\\TEMP");

  // The test makes neither directory, yet the read succeeds: a missing autoexec directory is an
  // error here only when it is the default. Both values come back in capitals, and the closing
  // backslash of the first is dropped.
  EXPECT_EQ(Read(std::string(kGood) + "autoexecdir=c:\\xp\\auto\\\r\nxptempdir=c:\\xp\\tmp\r\n"),
            kNone);
  EXPECT_EQ(settings_.AutoexecDir, "C:\\XP\\AUTO");
  EXPECT_EQ(settings_.TempDir, "C:\\XP\\TMP");

  // With the default gone, the field is left empty and the error returned, but the temporary
  // directory is still filled in.
  std::filesystem::remove(drive_.Host("AUTOEXEC"));
  EXPECT_EQ(Read(kGood), kBadAutoexecDir);
  EXPECT_EQ(settings_.AutoexecDir, "");
  EXPECT_EQ(settings_.TempDir, "C:\\TEMP");
}

TEST_F(ReadSettingsTest, MissingFileKeepsTheDefaults) {
  drive_.dir().MakeDir("TEMP");
  // No file has been written yet. The read fails, but the two directories beside the program are
  // set all the same; only the source directory has no default.
  EXPECT_EQ(ReadAgain(), kIniUnreadable);
  EXPECT_EQ(settings_.SourceDir, "");
  EXPECT_EQ(settings_.AutoexecDir, "C:\\AUTOEXEC");
  EXPECT_EQ(settings_.TempDir, "C:\\TEMP");
}

TEST_F(ReadSettingsTest, ValuesTakeCapitalsOrStayAsWritten) {
  // Keys match in any letter case, and so does the value iso. Header values keep their case and
  // their trailing blanks, which an editor that strips blanks from these literals would not
  // reveal.
  ASSERT_EQ(Read(std::string(kGood) + "ConvChar=iso\r\n"
                                      "AddHeader=X-Mailer: Mine  \r\n"
                                      "DELHEADER=x-Priority \r\n"),
            kNone);
  EXPECT_EQ(settings_.ConvChar, CharConversion::kIso);
  EXPECT_EQ(settings_.AddHeader.view(), "X-Mailer: Mine  ");
  EXPECT_EQ(settings_.DelHeader.view(), "x-Priority ");
}

TEST_F(ReadSettingsTest, FileNameMode) {
  // Only the first character after the separator decides: Down gives 2 by its D, while a blank
  // before the U gives 0. A missing or unknown value is accepted as 0, not refused as MAXSIZE
  // does.
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"FILENAMES=U", 1}, {"FILENAMES=u", 1}, {"FILENAMES=Down", 2}, {"FILENAMES=", 0},
      {"FILENAMES", 0},   {"FILENAMES=X", 0}, {"FILENAMES= U", 0},
  };
  for (const auto& [line, mode] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Read(std::string(kGood) + line + "\r\n"), kNone);
    EXPECT_EQ(settings_.FileNameMode, mode);
  }
}

// MAXSIZE: kilobytes, 20480 when not named, 0 for no limit; a value that is no number of
// kilobytes is a statement that cannot be used.
TEST_F(ReadSettingsTest, MaxSize) {
  EXPECT_EQ(Read(kGood), kNone);
  EXPECT_EQ(settings_.MaxSizeKb, 20480u);
  const std::pair<const char*, std::uint64_t> good[] = {
      {"MAXSIZE=0", 0},
      {"maxsize=100", 100},
      {"MAXSIZE:7", 7},
      {"MAXSIZE=0020", 20},
      {"MAXSIZE=18014398509481983", 18014398509481983u},  // the most whose bytes fit 64 bits
  };
  for (const auto& [line, kilobytes] : good) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Read(std::string(kGood) + line + "\r\n"), kNone);
    EXPECT_EQ(settings_.MaxSizeKb, kilobytes);
  }
  // The value must be digits alone, so signs, blanks and units are refused. 18014398509481984 is 2
  // to the 54th; times 1024 that is 2 to the 64th, just beyond 64 bits.
  for (const char* line :
       {"MAXSIZE=", "MAXSIZE", "MAXSIZE=20 MB", "MAXSIZE= 20", "MAXSIZE=-1", "MAXSIZE=+5",
        "MAXSIZE=18014398509481984", "MAXSIZE=99999999999999999999999"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Read(std::string(kGood) + line + "\r\n"), kUnknownCommand);
    EXPECT_EQ(settings_.Refused.Line, 2);
    // 39 is the length of the expected text with its last blank; change both together.
    EXPECT_EQ(std::string(settings_.Refused.Reason).substr(0, 39),
              "the MAXSIZE= value must be a number of ");
    // A refused value leaves the default standing, not 0, which would lift the limit.
    EXPECT_EQ(settings_.MaxSizeKb, 20480u);
  }
}

TEST_F(ReadSettingsTest, MimeTypesInFileOrder) {
  std::string long_type(70, 't');
  // Extensions are put in capitals and cut to three characters, so JPEG becomes JPE; the type
  // keeps its case and is cut at 64, so 70 letters lose six. The second PDF line is added, not
  // merged with the first.
  ASSERT_EQ(Read(std::string(kGood) +
                 "MIME:pdf=application/PDF\r\n"
                 "mime:JPEG=image/jpeg\r\n"
                 "MIME:PDF=application/x-pdf\r\n"
                 "MIME:TXT=text/plain; a=b\r\n"
                 "MIME:X=" +
                 long_type + "\r\n"),
            kNone);
  // Must be an ASSERT: the loop below indexes five entries and would run past a shorter list.
  ASSERT_EQ(settings_.MimeTypes.size(), 5u);
  const std::pair<const char*, std::string> expected[] = {
      {"PDF", "application/PDF"}, {"JPE", "image/jpeg"},       {"PDF", "application/x-pdf"},
      {"TXT", "text/plain; a=b"}, {"X", std::string(64, 't')},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(settings_.MimeTypes[i].Extension.view(), expected[i].first);
    EXPECT_EQ(settings_.MimeTypes[i].ContentType.view(), expected[i].second);
  }
}

TEST_F(ReadSettingsTest, OnlyTheFirst255CharactersOfALineCount) {
  std::string long_value(100000, 'v');
  ASSERT_EQ(Read(std::string(kGood) + "ADDHEADER=" + long_value + "\r\nCONVCHAR=NO\r\n"), kNone);
  // ADDHEADER= takes 10 of the 255 characters, which leaves 245 for the value. CONVCHAR on the
  // next line shows that the remainder was skipped and not read as a statement.
  EXPECT_EQ(settings_.AddHeader.view(), std::string(245, 'v'));
  EXPECT_EQ(settings_.ConvChar, CharConversion::kNo);

  // Skipping the rest of a long line stops at its end.
  EXPECT_EQ(Read(std::string(300, ';') + "\r\n" + kGood), kNone);
  EXPECT_EQ(settings_.SourceDir, "C:\\FILES");
}

}  // namespace
}  // namespace korvaxi
