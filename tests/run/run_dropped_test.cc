// Files dropped on the terminal while the selector shows: pasted as their paths, attached
// once confirmed.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "run/mime_reader.h"
#include "run/xp_fixture.h"
#include "screen/keyboard.h"
#include "support/fault_file_system.h"

namespace korvaxi {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::kTypedJ;
using testing::WriteLetterFiles;
using testing::XpDir;

std::string WithoutMid(const std::string& message) {
  std::size_t at = message.find("\r\nMID: ");
  std::size_t end = message.find("\r\n", at + 2);
  return message.substr(0, at) + message.substr(end);
}

platform::InputEvent Pasted(std::string text) {
  platform::InputEvent paste;
  paste.kind = platform::InputEvent::Kind::kPaste;
  paste.text = std::move(text);
  return paste;
}

// c and a dropped at once make the message that choosing c, then a, makes, each with its
// notice; b, which cannot be opened, is refused as when chosen and left out.
TEST(RunDropped, DroppedFilesGoAsIfEachWereChosenAndOneUnreadableIsRefused) {
  XpDir direct;
  WriteLetterFiles(direct, 3);
  platform::VirtualTerminal one_by_one;
  // .., a.txt, b.bin, c.txt
  direct.Run({kDown, kDown, kDown, kEnter, kDown, kEnter, kEsc}, nullptr, &one_by_one);

  XpDir dropped;
  WriteLetterFiles(dropped, 3);
  std::unique_ptr<platform::Host> host = dropped.MakeFileSystem();
  testing::FaultFileSystem faults(*host);
  faults.FailReadOpens("b.bin", platform::kAccessDenied);
  platform::VirtualTerminal terminal;
  const std::string files = dropped.Host("FILES").string();
  terminal.events = {
      Pasted("'" + files + "/c.txt' file://" + files + "/b.bin\r\n" + files + "/a.txt"),
      platform::InputEvent::Key(kTypedJ)};
  std::vector<std::string> refusals;
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
    std::string screen = testing::ScreenText(t.shown);
    if (screen.find("Datei nicht anh\x84ngbar") != std::string::npos) refusals.push_back(screen);
  };
  testing::RunOutcome outcome = dropped.Run({kEnter /* the refusal */, kEsc}, &faults, &terminal);
  EXPECT_EQ(outcome.exit_code, 0);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_NE(refusals[0].find("b.bin"), std::string::npos);
  EXPECT_EQ(WithoutMid(dropped.Read("AUTOEXEC/BOXA.IPS")),
            WithoutMid(direct.Read("AUTOEXEC/BOXA.IPS")));
  EXPECT_EQ(terminal.paused_ms, one_by_one.paused_ms);
  EXPECT_EQ(dropped.Names("TEMP"), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvaxi
