/*
 * Checks which bytes a ScreenOutput sends as it enters, leaves, gives back and retakes the
 * full-screen view. The object writes to a pipe and its capabilities are readable tags, so a test
 * can compare both the sequences and their order. Sent() empties the pipe, so each check sees just
 * what came since the last one; a step whose bytes don't matter still needs a bare Sent() after
 * it.
 */
#include "platform/terminal/screen_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace korvaxi::platform {
namespace {

// An entry whose every string is a tag, so the bytes sent tell what was done.
TerminalCaps TaggedCaps() {
  TerminalCaps caps;
  caps.enter_full_screen = "<smcup>";
  caps.leave_full_screen = "<rmcup>";
  caps.keypad_on = "<smkx>";
  caps.keypad_off = "<rmkx>";
  caps.hide_cursor = "<civis>";
  caps.show_cursor = "<cnorm>";
  caps.reset = "<sgr0>";
  caps.clear = "<clear>";
  caps.mouse_on = "<mouse>";
  caps.mouse_off = "<nomouse>";
  caps.paste_on = "<paste>";
  caps.paste_off = "<nopaste>";
  caps.moves.assign(kMoveRows * kMoveColumns, "<cup>");
  caps.known = caps.addressable = true;
  return caps;
}

// The output on a pipe, which has no size: the terminal counts as 80 x 25.
class ScreenOutputTest : public ::testing::Test {
 protected:
  ScreenOutputTest() {
    // Non-blocking, so that the read loop in Sent() ends with an error on an empty pipe instead of
    // waiting while the write end is open.
    EXPECT_EQ(pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0);
    output_ =
        std::make_unique<ScreenOutput>(fds_[1], TaggedCaps(), ColourMode::kMonochrome, GlyphMap());
  }
  ~ScreenOutputTest() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string Sent() {
    std::string bytes;
    char buffer[65536];
    ssize_t count;
    while ((count = read(fds_[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
    return bytes;
  }
  int fds_[2] = {-1, -1};
  std::unique_ptr<ScreenOutput> output_;
};

TEST_F(ScreenOutputTest, TheViewIsEnteredOnceAndLeftByTheOneSequence) {
  output_->HideCursor();
  output_->Draw(VideoMemory{}, {}, true);
  std::string first = Sent();
  // A match at position 0 pins the start only; the frame's own bytes after it are left open.
  EXPECT_EQ(first.rfind("<civis><smcup><smkx><paste><mouse><civis>", 0), 0u) << first;
  EXPECT_TRUE(output_->FullScreen());
  output_->Draw(VideoMemory{}, {}, true);
  EXPECT_EQ(Sent(), "");  // nothing changed
  output_->Leave();
  EXPECT_EQ(Sent(), LeaveFullScreenBytes(TaggedCaps(), true));
  EXPECT_EQ(LeaveFullScreenBytes(TaggedCaps(), true),
            "<sgr0><clear><nomouse><nopaste><rmkx><rmcup>");
  output_->Leave();
  EXPECT_EQ(Sent(), "");
  output_->Draw(VideoMemory{}, {}, false);
  Sent();
  // Console text sent from within the view has to leave it first, so the leaving bytes come ahead
  // of the text.
  output_->WriteConsole("hi\n");
  EXPECT_EQ(Sent(), LeaveFullScreenBytes(TaggedCaps(), false) + "hi\n");
}

TEST_F(ScreenOutputTest, AStopGivesTheTerminalBackAndTheNextFrameEntersAnew) {
  output_->HideCursor();
  output_->Draw(VideoMemory{}, {}, false);
  Sent();
  output_->GiveBack();
  EXPECT_EQ(Sent(), LeaveFullScreenBytes(TaggedCaps(), false) + NormalBytes(TaggedCaps()));
  EXPECT_TRUE(output_->Retake());
  // Retake() hides the cursor again but does not enter the view; the next Draw() does that.
  EXPECT_EQ(Sent(), "<civis>");
  output_->Draw(VideoMemory{}, {}, false);
  EXPECT_EQ(Sent().rfind("<smcup>", 0), 0u);
  output_->Leave();
  Sent();
  output_->GiveBack();
  Sent();
  EXPECT_FALSE(output_->Retake());  // on the normal screen when stopped: nothing to enter
}

}  // namespace
}  // namespace korvaxi::platform
