/*
 * Checks the journal's text form and its hash. The first test writes a Journal with JournalText,
 * reads it back with ParseJournal, then feeds ParseJournal near misses of that text, which it must
 * refuse. The second compares ContinueHash with fixed FNV-1a values.
 */
#include "run/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvaxi {
namespace {

TEST(JournalTest, ReadsBackWhatItWritesAndNothingElse) {
  const Journal journal{"C:\\AUTOEXEC\\BOXA.IPS", "MID: kvxm17.2345678@box.example", 1234,
                        0x0123456789abcdefull};
  const std::string text = JournalText(journal);
  EXPECT_EQ(text,
            "KORVAXI journal 1\r\nresult=C:\\AUTOEXEC\\BOXA.IPS\r\n"
            "mid=MID: kvxm17.2345678@box.example\r\nmessage=1234 0123456789abcdef\r\n");
  Journal read;
  ASSERT_TRUE(ParseJournal(text, read));
  EXPECT_EQ(read, journal);

  // Replaces the first match only: "1234" changes the number after message=, not the same digits
  // inside the hash behind it.
  auto with = [&](std::string_view from, std::string_view to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  const std::vector<std::string> foreign = {
      "",
      text.substr(0, text.size() - 1),
      text + "more\r\n",
      with("journal 1", "journal 2"),
      with("result=C:\\AUTOEXEC\\BOXA.IPS", "result="),
      with("mid=MID", "mid=\x1b[2JMID"),
      with("1234", "-1"),
      with("1234", "01234"),
      with("1234", "99999999999999999999"),
      with("0123456789abcdef", "0123456789ABCDEF"),
      with("0123456789abcdef", "0123456789abcde"),
      with("\r\nmid=", "\nmid="),
      with("result=C:\\AUTOEXEC\\BOXA.IPS\r\nmid=MID: kvxm17.2345678@box.example",
           "mid=MID: kvxm17.2345678@box.example\r\nresult=C:\\AUTOEXEC\\BOXA.IPS"),
  };
  for (const std::string& bytes : foreign) {
    SCOPED_TRACE(bytes);
    // A refused text must leave the output as it was: the -1 of "message=-1" may not reach the
    // field that holds 1234.
    Journal untouched = journal;
    EXPECT_FALSE(ParseJournal(bytes, untouched));
    EXPECT_EQ(untouched, journal);
  }
}

TEST(JournalTest, TheHashIsFnv1aOverEveryByte) {
  EXPECT_EQ(ContinueHash(kFnvStart, ""), 0xcbf29ce484222325ull);
  EXPECT_EQ(ContinueHash(kFnvStart, "a"), 0xaf63dc4c8601ec8cull);
  // The hash can be fed in pieces: the result for "foo" is the start value for "bar".
  EXPECT_EQ(ContinueHash(ContinueHash(kFnvStart, "foo"), "bar"), ContinueHash(kFnvStart, "foobar"));
  EXPECT_EQ(ContinueHash(kFnvStart, "foobar"), 0x85944171f73967e8ull);
}

}  // namespace
}  // namespace korvaxi
