/*
 * Checks how host file names become DOS names and how DOS patterns match them, using plain
 * functions on strings. Names are first turned from UTF-8 into code page 437, with FEh in place of
 * whatever has no usable character there. Short forms are worked out for a whole directory at
 * once, because an alias depends on the other names in the list. The two pattern functions follow
 * different rules, one for 8.3 names and one for long names.
 */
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
  EXPECT_TRUE(MatchesLongPattern("*.*", "no extension"));
  EXPECT_TRUE(MatchesLongPattern("*.txt", "Notes From Ann.TXT"));
  EXPECT_TRUE(MatchesLongPattern("read*", "ReadMe.md"));
  // A final ".*" also accepts a name without any dot.
  EXPECT_TRUE(MatchesLongPattern("readme.*", "README"));
  EXPECT_TRUE(MatchesLongPattern("a?c", "abc"));
  EXPECT_FALSE(MatchesLongPattern("a?c", "abbc"));
  // Here the text after a star does count, and it must reach the end of the name.
  EXPECT_FALSE(MatchesLongPattern("*.txt", "a.txt.gz"));
}

}  // namespace
}  // namespace korvaxi::platform
