// Files marked in the selector and attached at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "run/mime_reader.h"
#include "run/xp_fixture.h"
#include "screen/keyboard.h"

namespace korvaxi {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::kSpace;
using testing::kTypedJ;
using testing::WriteLetterFiles;
using testing::XpDir;

// The keys from the top of C:\FILES\ to its `entry`th entry (1 is "..") and `last`.
void At(std::deque<std::uint16_t>& keys, int entry, std::uint16_t last) {
  keys.push_back(kKeyHome);
  for (int k = 1; k < entry; ++k) keys.push_back(kDown);
  keys.push_back(last);
}

std::string WithoutMid(const std::string& message) {
  std::size_t at = message.find("\r\nMID: ");
  std::size_t end = message.find("\r\n", at + 2);
  return message.substr(0, at) + message.substr(end);
}

// d, b and a marked (b's mark taken away and given again) and attached with Enter make the
// message that choosing them one by one in that order makes, each with its own notice.
TEST(RunMarks, MarkedFilesGoAsIfEachWereChosenInTheOrderMarked) {
  XpDir direct;
  WriteLetterFiles(direct);
  std::deque<std::uint16_t> keys;
  for (int entry : {5, 3, 2}) At(keys, entry, kEnter);
  keys.push_back(kEsc);
  platform::VirtualTerminal one_by_one;
  direct.Run(keys, nullptr, &one_by_one);

  for (bool with_esc : {false, true}) {
    SCOPED_TRACE(with_esc ? "Esc and J" : "Enter");
    XpDir marked;
    WriteLetterFiles(marked);
    keys.clear();
    for (int entry : {5, 3, 3, 3, 2}) At(keys, entry, kKeyIns);
    if (with_esc) {
      keys.insert(keys.end(), {kEsc, kTypedJ});
    } else {
      keys.insert(keys.end(), {kEnter, kEsc});
    }
    platform::VirtualTerminal terminal;
    testing::RunOutcome outcome = marked.Run(keys, nullptr, &terminal);
    std::string delivered = marked.Read("AUTOEXEC/BOXA.IPS");
    EXPECT_EQ(WithoutMid(delivered), WithoutMid(direct.Read("AUTOEXEC/BOXA.IPS")));
    EXPECT_EQ(marked.Names("TEMP"), std::vector<std::string>{});
    // The notices of three files; every key was read, none waited for a selector that did
    // not come.
    EXPECT_EQ(terminal.paused_ms, one_by_one.paused_ms);
    EXPECT_EQ(outcome.key_waits, static_cast<int>(keys.size()));
  }
}

// Esc with marks and N sends the message without them.
TEST(RunMarks, EscWithMarksAndNoSendsWithoutThem) {
  XpDir xp;
  WriteLetterFiles(xp);
  std::deque<std::uint16_t> keys;
  At(keys, 2, kSpace);
  keys.insert(keys.end(), {kEsc, std::uint16_t{0x316E} /* n */});
  xp.Run(keys);
  testing::Delivered split = testing::Split(xp.Read("AUTOEXEC/BOXA.IPS"));
  EXPECT_EQ(split.body.find("a.txt"), std::string::npos);
}

// Once the input has ended (the terminal gone) nobody can confirm the marks: the run ends as
// Esc always ended it, with the file chosen before and without the marked one, whether the
// input ends in the selector or at the question.
TEST(RunMarks, AtTheEndOfInputMarksNeverConfirmedStayBehind) {
  for (bool at_question : {false, true}) {
    SCOPED_TRACE(at_question ? "ends at the question" : "ends in the selector");
    XpDir xp;
    WriteLetterFiles(xp);
    std::deque<std::uint16_t> keys;
    At(keys, 2, kEnter);
    At(keys, 4, kSpace);
    if (at_question) keys.push_back(kEsc);
    platform::VirtualTerminal terminal;
    std::vector<bool> asked;
    terminal.on_key_wait = [&asked](const platform::VirtualTerminal& t) {
      asked.push_back(testing::ScreenText(t.shown).find("anh\x84ngen? (J/N)") != std::string::npos);
    };
    testing::RunOutcome outcome = xp.Run(keys, nullptr, &terminal);
    EXPECT_EQ(outcome.exit_code, 0);
    testing::Delivered split = testing::Split(xp.Read("AUTOEXEC/BOXA.IPS"));
    EXPECT_NE(split.body.find("filename=\"a.txt\""), std::string::npos);
    EXPECT_EQ(split.body.find("c.txt"), std::string::npos);
    EXPECT_EQ(xp.Names("TEMP"), std::vector<std::string>{});
    // The question shows only where Esc was typed, and the end is read once or twice.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), true), at_question ? 1 : 0);
    EXPECT_LE(terminal.reads_after_end, 2);
  }
}

}  // namespace
}  // namespace korvaxi
