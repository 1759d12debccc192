/*
 * Runs TtyModes on the slave side of a pseudo terminal and reads the local flags back after each
 * step, so the checks see what the kernel holds and not what the object remembers.
 */
#include "platform/terminal/tty_modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace korvaxi::platform {
namespace {

// A pseudo terminal's line modes as the program leaves them.
class TtyModesTest : public ::testing::Test {
 protected:
  TtyModesTest() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    // The slave opens after grantpt and unlockpt, since a locked one refuses to open; O_NOCTTY
    // keeps it from becoming the test process's controlling terminal.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(slave_, 0);
  }
  ~TtyModesTest() override {
    close(slave_);
    close(master_);
  }
  tcflag_t LocalFlags() {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes.c_lflag;
  }
  int master_ = -1, slave_ = -1;
};

TEST_F(TtyModesTest, RawWhileTheProgramRunsTheUsersOtherwise) {
  const tcflag_t user = LocalFlags();
  // Without ICANON at the start, the later checks that it goes and comes back would prove nothing.
  ASSERT_NE(user & ICANON, 0u);
  {
    TtyModes modes(slave_);
    modes.SetRaw();
    EXPECT_EQ(LocalFlags() & (ISIG | ICANON | ECHO), 0u);
    modes.Suspend();
    EXPECT_EQ(LocalFlags(), user);
    modes.Resume();
    EXPECT_EQ(LocalFlags() & ICANON, 0u);
    modes.SetUser();
    EXPECT_EQ(LocalFlags(), user);
    modes.Resume();  // no longer raw: stays the user's
    EXPECT_EQ(LocalFlags(), user);
    modes.SetRaw();
  }
  EXPECT_EQ(LocalFlags(), user);  // the object's end gives them back
}

}  // namespace
}  // namespace korvaxi::platform
