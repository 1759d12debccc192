// Files taken back in the selector and a run left without sending.
#include <gtest/gtest.h>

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
using testing::kTypedJ;
using testing::WriteLetterFiles;
using testing::XpDir;

// The keys that choose the `entry`th entry of C:\FILES\ (1 is "..").
void Choose(std::deque<std::uint16_t>& keys, int entry) {
  for (int k = 1; k < entry; ++k) keys.push_back(kDown);
  keys.push_back(kEnter);
}

// The delivered message without its MID line, which is new in every run.
std::string WithoutMid(const std::string& message) {
  std::size_t at = message.find("\r\nMID: ");
  std::size_t end = message.find("\r\n", at + 2);
  return message.substr(0, at) + message.substr(end);
}

TEST(RunTakeBack, TheMessageIsTheOneTheRemainingFilesAloneMake) {
  // a, b and c, then b taken back, then d: the part files are 1, 3 and 4.
  XpDir taken_back;
  WriteLetterFiles(taken_back);
  std::deque<std::uint16_t> keys;
  Choose(keys, 2);
  Choose(keys, 3);
  Choose(keys, 4);
  keys.insert(keys.end(), {kKeyF2, kKeyDown, kKeyDel, kTypedJ, kKeyEsc});
  Choose(keys, 5);
  keys.push_back(kEsc);
  taken_back.Run(keys);

  XpDir direct;
  WriteLetterFiles(direct);
  keys.clear();
  Choose(keys, 2);
  Choose(keys, 4);
  Choose(keys, 5);
  keys.push_back(kEsc);
  direct.Run(keys);

  std::string delivered = taken_back.Read("AUTOEXEC/BOXA.IPS");
  EXPECT_EQ(WithoutMid(delivered), WithoutMid(direct.Read("AUTOEXEC/BOXA.IPS")));
  testing::Delivered split = testing::Split(delivered);
  EXPECT_EQ(split.Value("LEN"), std::to_string(split.body.size()));
  EXPECT_EQ(delivered.find("b.bin"), std::string::npos);
  EXPECT_EQ(taken_back.Names("TEMP"), std::vector<std::string>{});
}

TEST(RunTakeBack, LeavingWithoutSendingKeepsXpsMessageAndTheImportDirectory) {
  XpDir xp;
  WriteLetterFiles(xp);
  xp.Write("AUTOEXEC/BOXA.IPS", "an earlier result\r\n");
  const std::string message = xp.MessageFile();
  std::deque<std::uint16_t> keys;
  Choose(keys, 2);
  keys.insert(keys.end(), {kKeyF10, kTypedJ});
  testing::RunOutcome outcome = xp.Run(keys);

  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(xp.MessageFile(), message);
  EXPECT_EQ(xp.Names("AUTOEXEC"), std::vector<std::string>{"BOXA.IPS"});
  EXPECT_EQ(xp.Read("AUTOEXEC/BOXA.IPS"), "an earlier result\r\n");
  EXPECT_EQ(xp.Names("TEMP"), std::vector<std::string>{"KVXMMSG.TMP"});
  EXPECT_NE(outcome.console.find("Nichts gesendet. Die Nachricht bleibt erhalten: C:\\TEMP\\"
                                 "KVXMMSG.TMP\r\n"),
            std::string::npos);
  EXPECT_EQ(outcome.key_waits, 4);  // Down, Enter, F10, J: no wait on the console after them
}

TEST(RunTakeBack, TabReturnsToTheVeryFileOfTwoThatShowAlike) {
  if (!testing::HavePython()) GTEST_SKIP() << "no python3";
  XpDir xp;
  xp.SetMessage(testing::Message());
  // Latin-1 bytes that are no UTF-8: both show as one name with stand-ins.
  for (const char* name : {"Gr\xF6\xDF"
                           "e.txt",
                           "Gr\xFC\xDF"
                           "e.txt"}) {
    xp.Write(std::string("FILES/") + name, std::string("the file ") + name);
  }
  // The second file, then Tab and Enter: the second again, once confirmed.
  xp.Run({kDown, kDown, kEnter, kKeyTab, kEnter, kTypedJ, kEsc});
  testing::MimeReading reading = testing::ReadMime(xp.Read("AUTOEXEC/BOXA.IPS"));
  ASSERT_TRUE(reading.ran);
  ASSERT_EQ(reading.parts.size(), 3u);
  EXPECT_EQ(reading.parts[1].bytes, reading.parts[2].bytes);
}

}  // namespace
}  // namespace korvaxi
