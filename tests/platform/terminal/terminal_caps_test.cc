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
  };
  const Case cases[] = {
      {"vt100", "\x1b[3;6H", "\x1b[7m", false},
      {"xterm-256color", "\x1b[3;6H", "\x1b[7m", true},
      {"dumb", "\x1b[3;6H", "\x1b[7m", false},  // no cursor addressing: ANSI throughout
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalCaps caps = CapsFor(c.term);
    EXPECT_EQ(caps.Move(2, 5), c.move_2_5);
    EXPECT_EQ(caps.reverse, c.reverse);
    EXPECT_FALSE(caps.reset.empty());
    EXPECT_FALSE(caps.bold.empty());
    EXPECT_EQ(caps.colours > 0, c.colours);
  }
  if (saved != nullptr) {
    setenv("TERM", saved_term.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

}  // namespace
}  // namespace korvaxi::platform
