// MAXSIZE: a message that would be larger asks at Esc before it is sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "run/size_warning.h"
#include "screen/keyboard.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::XpDir;

constexpr std::uint16_t kTypedJ = 0x246A, kTypedN = 0x316E;
constexpr std::uint64_t kMiB = 1024 * 1024;

TEST(SizeWarning, MegabytesAsTheQuestionShowsThem) {
  struct Case {
    std::uint64_t bytes;
    bool round_up;
    const char* text;
  };
  const Case cases[] = {
      {0, true, "0,0"},
      {1, true, "0,1"},
      {1, false, "0,0"},
      {kMiB, true, "1,0"},
      {kMiB + 1, true, "1,1"},
      {kMiB + 1, false, "1,0"},
      {10 * kMiB - 1, true, "10"},
      {10 * kMiB - 1, false, "9,9"},
      {20 * kMiB, false, "20"},
      {20 * kMiB + 1, true, "21"},
      {431 * kMiB + 5, true, "432"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + (c.round_up ? " up" : " down"));
    EXPECT_EQ(MegabyteText(c.bytes, c.round_up), c.text);
  }
  EXPECT_EQ(SizeQuestion(20 * kMiB + 1, 20480),
            "Die Nachricht wird 21 MB gro\xE1 (h\x94"
            "chstens 20 MB sind eingestellt).\nTrotzdem senden? (J/N)");
  // The limit is rounded down, but one under a tenth shows as that tenth, not as none.
  struct Limit {
    std::uint64_t kilobytes;
    const char* text;
  };
  const Limit limits[] = {{1, "0,1"}, {102, "0,1"}, {103, "0,1"}, {1500, "1,4"}, {1024, "1,0"}};
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.kilobytes);
    std::string expected = "chstens ";
    expected += limit.text;
    EXPECT_NE(SizeQuestion(20 * kMiB, limit.kilobytes).find(expected), std::string::npos);
  }
}

// The selector's page as the question stands over it: its frame, and `name` on row `row`
// highlighted, as on `before`, the last screen before Esc.
void ExpectQuestionOverTheList(const platform::VideoMemory& asked,
                               const platform::VideoMemory& before, int row,
                               std::string_view name) {
  EXPECT_NE(testing::RowText(asked, 0).find(" Directory C:\\FILES\\ "), std::string::npos);
  EXPECT_NE(testing::RowText(asked, row).find(name), std::string::npos);
  EXPECT_EQ(testing::RowText(asked, 23), testing::RowText(before, 23));
  EXPECT_NE(asked.At(2, row).attr, asked.At(2, 2).attr);
  EXPECT_EQ(asked.At(2, row).attr, before.At(2, row).attr);
}

// A message of two files of `kilobytes` each, with the INI's `extra` lines; the screens at
// each key wait.
struct Sized {
  explicit Sized(std::uint64_t kilobytes, std::string_view extra = "")
      : xp(testing::Ini("NO", extra)) {
    xp.SetMessage(testing::Message());
    xp.Write("FILES/a.bin", std::string(kilobytes * 1024, 'a'));
    xp.Write("FILES/b.bin", std::string(kilobytes * 1024, 'b'));
    terminal.on_key_wait = [this](const platform::VirtualTerminal& t) {
      screens.push_back(t.shown);
    };
  }
  // The first screen waited on that asks the question, and how many do.
  std::size_t FirstQuestion(int& count) const {
    std::size_t first = screens.size();
    count = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      if (testing::ScreenText(screens[i]).find("Trotzdem senden? (J/N)") == std::string::npos) {
        continue;
      }
      if (count++ == 0) first = i;
    }
    return first;
  }
  std::string Delivered() const { return xp.Read("AUTOEXEC/BOXA.IPS"); }

  XpDir xp;
  platform::VirtualTerminal terminal;
  std::vector<platform::VideoMemory> screens;
};

// Both files: entries are "..", a.bin, b.bin.
const std::deque<std::uint16_t> kBoth = {kDown, kEnter, kDown, kDown, kEnter};

TEST(SizeWarning, ALargerMessageAsksAtEscAndNoGoesBackWhereTheSelectorWasLeft) {
  // 600 KB is 820 KB in base64: one file is within 1 MB, both are not.
  Sized run(600, "MAXSIZE=1024\r\n");
  std::deque<std::uint16_t> keys = kBoth;
  keys.insert(keys.end(),
              {kDown, kDown, kEsc, kTypedN, kKeyF2, kKeyDown, kKeyDel, kTypedJ, kKeyEsc, kEsc});
  run.xp.Run(keys, nullptr, &run.terminal);
  int questions = 0;
  std::size_t asked = run.FirstQuestion(questions);
  ASSERT_EQ(questions, 1);
  EXPECT_NE(testing::ScreenText(run.screens[asked])
                .find("Die Nachricht wird 1,7 MB gro\xE1 (h\x94"
                      "chstens 1,0 MB sind eingestellt)."),
            std::string::npos);
  ExpectQuestionOverTheList(run.screens[asked], run.screens[asked - 1], 4, "b.bin");
  // N is back in the directory, with b.bin highlighted as when Esc was typed.
  ASSERT_LT(asked + 1, run.screens.size());
  const platform::VideoMemory& back = run.screens[asked + 1];
  EXPECT_NE(testing::RowText(back, 0).find(" Directory C:\\FILES\\ "), std::string::npos);
  EXPECT_NE(testing::RowText(back, 4).find("b.bin"), std::string::npos);
  EXPECT_NE(back.At(2, 4).attr, back.At(2, 2).attr);
  EXPECT_EQ(back.At(2, 4).attr, run.screens[asked - 1].At(2, 4).attr);
  // F2 took b.bin back: within the limit, Esc sends without asking again.
  std::string delivered = run.Delivered();
  EXPECT_NE(delivered.find("filename=\"a.bin\""), std::string::npos);
  EXPECT_EQ(delivered.find("filename=\"b.bin\""), std::string::npos);
  EXPECT_EQ(run.xp.Names("TEMP"), std::vector<std::string>{});
}

TEST(SizeWarning, OnlyAMessageAboveTheLimitAsks) {
  struct Case {
    const char* what;
    std::uint64_t kilobytes;
    std::string_view extra;
    bool asks;
  };
  // 8 MB is 10.8 MB in base64: both files pass the usual 20 MB.
  const Case cases[] = {
      {"within the usual limit", 600, "", false},
      {"above the usual limit", 8192, "", true},
      {"no limit", 8192, "MAXSIZE=0\r\n", false},
      {"within a limit of one's own", 600, "MAXSIZE=2000\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sized run(c.kilobytes, c.extra);
    std::deque<std::uint16_t> keys = kBoth;
    keys.push_back(kEsc);
    if (c.asks) keys.push_back(kTypedJ);
    run.xp.Run(keys, nullptr, &run.terminal);
    int questions = 0;
    std::size_t asked = run.FirstQuestion(questions);
    EXPECT_EQ(questions, c.asks ? 1 : 0);
    // J sends: the question, over the list with b.bin just attached, was the last wait.
    if (c.asks) {
      ASSERT_EQ(asked + 1, run.screens.size());
      ExpectQuestionOverTheList(run.screens[asked], run.screens[asked - 1], 4, "b.bin");
    }
    EXPECT_EQ(run.terminal.keys.size(), 0u);
    EXPECT_EQ(run.terminal.key_waits, static_cast<int>(keys.size()));
    EXPECT_NE(run.Delivered().find("filename=\"b.bin\""), std::string::npos);
  }
}

// Once the input has ended nobody can answer: the message goes with both files as Esc
// always sent it, whether the input ends in the selector, at the question, or back in the
// selector after N.
TEST(SizeWarning, AtTheEndOfInputTheMessageGoesAsItIs) {
  struct Case {
    const char* what;
    std::deque<std::uint16_t> after_both;
    int questions;
  };
  const Case cases[] = {
      {"ends in the selector", {}, 0},
      {"ends at the question", {kEsc}, 1},
      {"ends after N", {kEsc, kTypedN}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sized run(600, "MAXSIZE=1024\r\n");
    std::deque<std::uint16_t> keys = kBoth;
    keys.insert(keys.end(), c.after_both.begin(), c.after_both.end());
    testing::RunOutcome outcome = run.xp.Run(keys, nullptr, &run.terminal);
    EXPECT_EQ(outcome.exit_code, 0);
    int questions = 0;
    run.FirstQuestion(questions);
    EXPECT_EQ(questions, c.questions);
    EXPECT_LE(run.terminal.reads_after_end, 2);
    std::string delivered = run.Delivered();
    EXPECT_NE(delivered.find("filename=\"a.bin\""), std::string::npos);
    EXPECT_NE(delivered.find("filename=\"b.bin\""), std::string::npos);
    EXPECT_EQ(run.xp.Names("TEMP"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace korvaxi
