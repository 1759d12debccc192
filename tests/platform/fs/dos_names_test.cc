#include "platform/fs/dos_names.h"

#include <gtest/gtest.h>

namespace korvaxi::platform {
namespace {

TEST(DosNames, HostNamesInCodePage437) {
  struct Row {
    const char* host;
    const char* dos;
  };
  // A valid character gives one FEh however many bytes it takes, so the two characters in six
  // bytes become two. Bytes that are not valid UTF-8 are replaced one by one, which is why C0h AFh
  // also gives two.
  const Row rows[] = {
      {"plain.txt", "plain.txt"},
      {"\xC3\xBC"
       "ber.txt",
       "\x81"
       "ber.txt"},                                       // ü is 81h
      {"bad\xFF.txt", "bad\xFE.txt"},                    // not UTF-8
      {"\xE6\x97\xA5\xE8\xA8\x98.txt", "\xFE\xFE.txt"},  // characters code page 437 lacks
      {"a?b\"c*d<e>f|g:h\\i",
       "a\xFE"
       "b\xFE"
       "c\xFE"
       "d\xFE"
       "e\xFE"
       "f\xFE"
       "g\xFE"
       "h\xFE"
       "i"},
      {"tab\there\x7F", "tab\xFEhere\xFE"},  // control characters
      {"\xE2\x98\xBA", "\xFE"},              // ☺ sits on a control position
      {"\xE2\x96\xA0", "\xFE"},              // a real ■
      {"\xC0\xAF", "\xFE\xFE"},              // an overlong form is not UTF-8
      {"\xE2\x82", "\xFE\xFE"},              // a cut sequence
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.host);
    EXPECT_EQ(HostNameToDos(row.host), row.dos);
  }
  EXPECT_EQ(DosNameToHost("\x81"
                          "ber"),
            "\xC3\xBC"
            "ber");
}

TEST(DosNames, ValidShortNames) {
  for (const char* name : {"README", "A.B", "12345678.123",
                           "\x9A"
                           "BER.TXT",
                           ".", ".."})
    EXPECT_TRUE(IsValidShortName(name)) << name;
  // Lower case, a blank or a plus sign is enough to refuse a name, as are a second dot, an empty
  // part beside the dot, and a part longer than eight or three characters.
  for (const char* name :
       {"", "readme", "123456789", "A.1234", "A.B.C", "A B", "ABC.", ".X", "A+B"})
    EXPECT_FALSE(IsValidShortName(name)) << name;
}

TEST(DosNames, ShortFormsAreUniqueAliases) {
  std::vector<std::string> names = {"..",     "Long File Name.txt", "Long File Other.txt", "README",
                                    "Readme", "notes.text",         "short.txt",           "x.y.z"};
  // Numbers are given in list order. A mere change of case needs no number (SHORT.TXT) unless the
  // result is taken, as with "Readme" beside README. Cutting the extension to TEX does need one,
  // and in "x.y.z" only the last dot survives.
  std::vector<std::string> expected = {"..",       "LONGFI~1.TXT", "LONGFI~2.TXT", "README",
                                       "README~1", "NOTES~1.TEX",  "SHORT.TXT",    "XY~1.Z"};
  EXPECT_EQ(ShortForms(names), expected);
}

TEST(DosNames, AliasNeverTakesANaturalName) {
  // FILE~1.TXT exists under that name, so the alias of the long name moves on.
  std::vector<std::string> names = {"FILE~1.TXT", "file name.txt"};
  EXPECT_EQ(ShortForms(names)[1], "FILENA~1.TXT");
  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("same long name " + std::to_string(i));
  std::vector<std::string> forms = ShortForms(many);
  // The number takes its room from the stem: nine leaves six letters, ten leaves five, and both
  // names stay at eight characters.
  EXPECT_EQ(forms[8], "SAMELO~9");
  EXPECT_EQ(forms[9], "SAMEL~10");
}

TEST(DosNames, ShortPatterns) {
  struct Row {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Name and extension are matched apart, so "*" alone finds only names without an extension while
  // "*.*" finds everything listed here. Within a part, whatever follows a star is ignored: A*B.TXT
  // matches AXYZ.TXT although no B ends it.
  const Row rows[] = {
      {"*.*", "README", true},
      {"*.*", "..", true},
      {"KVXMA*.*", "KVXMA12.TMP", true},
      {"KVXMA*.*", "KVXHEAD.TMP", false},
      {"*.PP", "BOX.PP", true},
      {"*.pp", "BOX.PP", true},
      {"*.PP", "BOX.PPX", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"*", "README", true},
      {"*", "A.TXT", false},
      {"A*B.TXT", "AXYZ.TXT", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " " + row.name);
    EXPECT_EQ(MatchesShortPattern(row.pattern, row.name), row.match);
  }
}

TEST(DosNames, LongPatterns) {
  struct Row {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Row rows[] = {
      {"*.*", "no extension", true},
      {"*.txt", "Notes From Ann.TXT", true},
      {"read*", "ReadMe.md", true},
      {"readme.*", "README", true},  // NAME.* also finds a NAME without extension
      {"readme.*", "README.", true},
      {"a?c", "abc", true},
      {"a?c", "abbc", false},
      {"*.txt", "a.txt.gz", false},
      {"*", ".hidden", true},  // a leading dot is a byte like any other
      {"?hidden", ".hidden", true},
      {"**a*b*", "xaxxbx", true},
      {"*a*b", "xbxa", false},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      // Only * and ? are wild: brackets and backslashes stand for themselves.
      {"[ab].txt", "[AB].TXT", true},
      {"[ab].txt", "a.txt", false},
      {"a\\*", "a\\b", true},
      {"a\\*", "ab", false},
      {"[!a]", "[!A]", true},
      {"a]", "a]", true},
      // Bytes, not characters: ? takes one byte of a code page 437 name.
      {"gr??e",
       "gr\x81\xE1"
       "e",
       true},
      {"\xC3?", "\xC3\xA4", true},
      {"?", "\xC3\xA4", false},
      {"\x84*", "\x8E.TXT", true},  // folded: \x84 (a umlaut) is \x8E in upper case
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " " + row.name);
    EXPECT_EQ(MatchesLongPattern(row.pattern, row.name), row.match);
  }
  EXPECT_FALSE(MatchesLongPattern(std::string("a\0*", 3), "a"));
}

}  // namespace
}  // namespace korvaxi::platform
