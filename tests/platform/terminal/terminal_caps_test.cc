#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/terminfo_caps.h"

namespace korvaxi::platform {
namespace {

TerminalCaps CapsFor(const char* term) {
  setenv("TERM", term, 1);
  int fd = open("/dev/null", O_WRONLY);
  TerminalCaps caps = LoadTerminalCaps(fd);
  close(fd);
  return caps;
}

// Every form the screen needs is present: moves, and the attributes that show the
// selected row without colours; the terminal's own strings win where it has them.
TEST(TerminalCapsTest, EachEntryGivesMovesAndVideoAttributes) {
  const char* saved = std::getenv("TERM");
  std::string saved_term = saved != nullptr ? saved : "";
  struct Case {
    const char* term;
    std::string move_2_5, reverse;
    bool colours;
    bool addressable = true;
    std::string mouse_on = "", paste_on = "";
  };
  const Case cases[] = {
      {"vt100", "\x1b[3;6H", "\x1b[7m", false},
      {"xterm-256color", "\x1b[3;6H", "\x1b[7m", true, true, "\x1b[?1006;1000h", "\x1b[?2004h"},
      // An entry that knows only the old mouse: xterm's forms, which its emulators know.
      {"screen-256color", "\x1b[3;6H", "\x1b[7m", true, true, "\x1b[?1000h\x1b[?1006h",
       "\x1b[?2004h"},
      {"dumb", "\x1b[3;6H", "\x1b[7m", false, false},  // no cursor addressing: ANSI throughout
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalCaps caps = CapsFor(c.term);
    EXPECT_EQ(caps.Move(2, 5), c.move_2_5);
    EXPECT_EQ(caps.reverse, c.reverse);
    EXPECT_FALSE(caps.reset.empty());
    EXPECT_FALSE(caps.bold.empty());
    EXPECT_EQ(caps.colours > 0, c.colours);
    EXPECT_TRUE(caps.known);
    EXPECT_EQ(caps.addressable, c.addressable);
    EXPECT_EQ(caps.mouse_on, c.mouse_on);
    EXPECT_EQ(caps.paste_on, c.paste_on);
    EXPECT_EQ(caps.mouse_off.empty(), c.mouse_on.empty());
  }
  EXPECT_FALSE(CapsFor("no-such-terminal-type").known);
  EXPECT_EQ(CapsFor("xterm").enter_line_drawing, "\x1b(0");
  if (saved != nullptr) {
    setenv("TERM", saved_term.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

}  // namespace
}  // namespace korvaxi::platform
