// Which host file reaches the recipient: the very one the selector listed, however its name
// shows and whatever happens in its directory before Enter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "mime_reader.h"
#include "run/version.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::XpDir;

// The decoded attachments of the delivered message, in order.
std::vector<std::string> Attachments(const XpDir& xp) {
  testing::MimeReading reading = testing::ReadMime(xp.Read("AUTOEXEC/BOXA.IPS"));
  EXPECT_TRUE(reading.ran);
  std::vector<std::string> bytes;
  for (std::size_t i = 1; i < reading.parts.size(); ++i) bytes.push_back(reading.parts[i].bytes);
  return bytes;
}

TEST(RunNames, EachOfTwoNamesThatShowAlikeDeliversItsOwnFile) {
  if (!testing::HavePython()) GTEST_SKIP() << "no python3";
  // Latin-1 bytes that are no UTF-8 and control characters: each pair shows as one name
  // with stand-ins, and a look-up of that name finds the first of the pair.
  const std::vector<std::vector<std::string>> pairs = {{"Gr\xF6\xDF"
                                                        "e.txt",
                                                        "Gr\xFC\xDF"
                                                        "e.txt"},
                                                       {"x\x01.txt", "x\x02.txt"}};
  for (const std::vector<std::string>& pair : pairs) {
    SCOPED_TRACE(pair[0]);
    XpDir xp;
    xp.SetMessage(testing::Message());
    for (const std::string& name : pair) xp.Write("FILES/" + name, "the file " + name);
    // The first file, then the second; each choice starts on [..].
    xp.Run({kDown, kEnter, kDown, kDown, kEnter, kEsc});
    std::vector<std::string> got = Attachments(xp);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], got[1]);
    for (const std::string& name : pair)
      EXPECT_EQ(std::count(got.begin(), got.end(), "the file " + name), 1);
  }
}

TEST(RunNames, TheListedFileIsTheOneRefusedOrAttached) {
  // A plain file and a FIFO, both shown "x\xFE.txt": whichever is listed where, choosing the
  // FIFO is refused where it is chosen, and choosing the plain file attaches that one.
  int refused = 0;
  for (std::size_t downs : {1, 2}) {
    SCOPED_TRACE(downs);
    XpDir xp;
    xp.SetMessage(testing::Message());
    xp.Write("FILES/x\x01.txt", "plain");
    ASSERT_EQ(::mkfifo(xp.Host("FILES/x\x02.txt").c_str(), 0600), 0);
    platform::VirtualTerminal terminal;
    bool box = false;
    terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
      box = box ||
            testing::ScreenText(t.shown).find("keine gew\x94hnliche Datei") != std::string::npos;
    };
    std::deque<std::uint16_t> keys(downs, kDown);
    keys.insert(keys.end(), {kEnter, kEsc, kEsc});
    testing::RunOutcome outcome = xp.Run(keys, nullptr, &terminal);
    const std::string delivered = xp.Read("AUTOEXEC/BOXA.IPS");
    const bool attached = delivered.find("cGxhaW4=") != std::string::npos;  // "plain"
    EXPECT_NE(box, attached);
    refused += box ? 1 : 0;
    EXPECT_EQ(outcome.console, KORVAXI_BANNER "\r\n");
    for (const std::string& line : outcome.diagnostics) EXPECT_FALSE(line.starts_with("cannot"));
  }
  EXPECT_EQ(refused, 1);
}

TEST(RunNames, AShortNameThatMovesOnBeforeEnterStillDeliversTheListedFile) {
  if (!testing::HavePython()) GTEST_SKIP() << "no python3";
  XpDir xp;
  xp.SetMessage(testing::Message());
  xp.Write("FILES/Bericht alt.doc", "old report");
  xp.Write("FILES/Bericht neu.doc", "new report");
  auto fs = platform::MakeHostFileSystem({.drives = {{'C', xp.Host("").string(), false}},
                                          .program_file = xp.Host("KORVAXI.EXE").string(),
                                          .current_directory = xp.Host("").string()});
  platform::VirtualTerminal terminal;
  std::string highlighted;
  terminal.on_key_wait = [&](const platform::VirtualTerminal& t) {
    // [..], BERICH~1.DOC, BERICH~2.DOC: on the third entry, before Enter, another program
    // creates a file whose alias comes first, so "Bericht neu.doc" becomes BERICH~3.DOC.
    if (t.key_waits != 3) return;
    highlighted = testing::RowText(t.shown, 4);
    xp.Write("FILES/Bericht aaa.doc", "another report");
  };
  xp.Run({kDown, kDown, kEnter, kEsc}, fs.get(), &terminal);
  EXPECT_NE(highlighted.find("BERICH~2.DOC"), std::string::npos) << highlighted;
  EXPECT_EQ(Attachments(xp), std::vector<std::string>{"new report"});
}

}  // namespace
}  // namespace korvaxi
