/*
 * Checks that JournalText and ParseJournal are exact inverses: what one writes the other reads
 * back equal, and any other spelling is refused. The tests start from one journal and its literal
 * text and derive damaged texts by replacing one piece at a time. They also cover the older
 * format, which is only read here, and the hash function that goes with it.
 */
#include "run/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvaxi {
namespace {

// The values are given by position and must match the rows of kText; the last member is empty and
// has no row there.
const Journal kJournal{"C:\\AUTOEXEC\\BOXA.IPS", 1234, 0x0123456789abcdefull, 77, 5000, 400,
                       0xfedcba9876543210ull,    {}};
const std::string kText =
    "KORVAXI journal 2\r\nresult=C:\\AUTOEXEC\\BOXA.IPS\r\nmessage=1234 0123456789abcdef\r\n"
    "delivered=77 5000\r\nheader=400 fedcba9876543210\r\n";

// The text with its first `from` replaced by `to`.
std::string With(const std::string& text, std::string_view from, std::string_view to) {
  std::string changed = text;
  // `from` must occur in the text: otherwise find gives npos and replace throws std::out_of_range,
  // so an outdated case cannot pass as unchanged text. Only the first match changes, which for
  // "1234" is the message size and not the digits inside the hash.
  changed.replace(changed.find(from), from.size(), to);
  return changed;
}

TEST(JournalTest, ReadsBackWhatItWritesAndNothingElse) {
  EXPECT_EQ(JournalText(kJournal), kText);
  Journal read;
  ASSERT_TRUE(ParseJournal(kText, read));
  EXPECT_EQ(read, kJournal);

  // Some cases differ only in form, such as a leading zero, capital hex digits or swapped rows.
  // Others break a range: 99999999999999999999 does not fit 64 bits, and 18446744073709551615
  // does, but adding 5000 to it would wrap to 4999.
  const std::vector<std::string> foreign = {
      "",
      kText.substr(0, kText.size() - 1),
      kText + "more\r\n",
      With(kText, "journal 2", "journal 3"),
      With(kText, "journal 2", "journal 22"),
      With(kText, "result=C:\\AUTOEXEC\\BOXA.IPS", "result="),
      With(kText, "result=C:", "result=\x1b[2JC:"),
      With(kText, "result=C:", "result=%41C:"),  // escaped, though it needs none
      With(kText, "result=C:", "result=%1bC:"),  // not as the writer spells it
      With(kText, "BOXA.IPS", "BOXA.IPS%1"),
      With(kText, "BOXA.IPS", "BOXA.IPS%"),
      With(kText, "1234", "-1"),
      With(kText, "1234", "01234"),
      With(kText, "1234", "+1234"),
      With(kText, "1234", "12a4"),
      With(kText, "1234", "99999999999999999999"),
      With(kText, "0123456789abcdef", "0123456789ABCDEF"),
      With(kText, "0123456789abcdef", "0123456789abcde"),
      With(kText, "delivered=77 5000", "delivered=77"),
      With(kText, "delivered=77 5000", "delivered=18446744073709551615 5000"),
      With(kText, "header=400", "header=5001"),  // a header longer than the message
      With(kText, "\r\nmessage=", "\nmessage="),
      With(kText, "delivered=77 5000\r\nheader=400 fedcba9876543210",
           "header=400 fedcba9876543210\r\ndelivered=77 5000"),
  };
  for (const std::string& bytes : foreign) {
    SCOPED_TRACE(bytes);
    // Starts out filled, to show that a refused text leaves the caller's journal exactly as it
    // was.
    Journal untouched = kJournal;
    EXPECT_FALSE(ParseJournal(bytes, untouched));
    EXPECT_EQ(untouched, kJournal);
  }
}

// Any bytes of a result path fit and come back: control bytes, TAB and '%' as %XX. Whatever
// the writer writes, the reader takes; what would not fit, the writer does not write.
TEST(JournalTest, AnyPathFitsAndReadsBackAsItWas) {
  // The last path is the costly one: each of its 255 control bytes takes three characters, 765 in
  // all, and the text must still stay within kJournalLimit.
  for (std::string path :
       {std::string("C:\\AUTO\tEXEC\\BOXA.IPS"), std::string("C:\\A%B\\\x01\x7f.IPS"),
        std::string("C:\\\xe4\xf6\xfc\\BOXA.IPS"),
        "C:\\" + std::string(255, '\x1f') + "\\BOXA.IPS"}) {
    Journal journal = kJournal;
    journal.Result = path;
    std::string text = JournalText(journal);
    ASSERT_FALSE(text.empty());
    EXPECT_LE(text.size(), kJournalLimit);
    Journal read;
    EXPECT_TRUE(ParseJournal(text, read)) << text;
    EXPECT_EQ(read, journal);
  }
  Journal huge = kJournal;
  // The path alone exceeds the limit even without escapes. The writer then returns an empty text
  // instead of a shortened one, which would name another file.
  huge.Result = "C:\\" + std::string(kJournalLimit, 'A') + ".IPS";
  EXPECT_EQ(JournalText(huge), "");
}

// A journal that a run before this format left is still read, as that run wrote it.
TEST(JournalTest, TheFirstFormatIsStillRead) {
  // This format has a mid row and lacks the delivered and header rows. The rows of the two formats
  // do not mix: adding a delivered row makes the text unreadable.
  const std::string text =
      "KORVAXI journal 1\r\nresult=C:\\AUTOEXEC\\BOXA.IPS\r\n"
      "mid=MID: kvxm17.2345678@box.example\r\nmessage=1234 0123456789abcdef\r\n";
  Journal read;
  ASSERT_TRUE(ParseJournal(text, read));
  EXPECT_EQ(read.Result, "C:\\AUTOEXEC\\BOXA.IPS");
  EXPECT_EQ(read.MidLine, "MID: kvxm17.2345678@box.example");
  EXPECT_EQ(read.MessageSize, 1234u);
  EXPECT_EQ(read.MessageHash, 0x0123456789abcdefull);
  for (const std::string& bytes : {With(text, "mid=MID", "mid=\x1b[2JMID"),
                                   With(text, "mid=MID: kvxm17.2345678@box.example", "mid="),
                                   text + "delivered=77 5000\r\n"}) {
    SCOPED_TRACE(bytes);
    EXPECT_FALSE(ParseJournal(bytes, read));
  }
}

// The expected values are the well-known 64-bit FNV-1a results, where each byte is XORed in before
// the multiplication; the reverse order would give another value for "a". Hashing "foo" and then
// "bar" must equal hashing "foobar", so data can be hashed piece by piece wherever it is split.
TEST(JournalTest, TheFirstFormatsHashIsFnv1aOverEveryByte) {
  EXPECT_EQ(ContinueHash(kFnvStart, ""), 0xcbf29ce484222325ull);
  EXPECT_EQ(ContinueHash(kFnvStart, "a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(ContinueHash(ContinueHash(kFnvStart, "foo"), "bar"), ContinueHash(kFnvStart, "foobar"));
  EXPECT_EQ(ContinueHash(kFnvStart, "foobar"), 0x85944171f73967e8ull);
}

}  // namespace
}  // namespace korvaxi
