#include "platform/terminal/key_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/terminal/key_tables.h"

namespace korvaxi::platform {
namespace {

constexpr std::uint16_t kQ = 0x1071;
constexpr std::uint16_t kX = 0x2D78;

// The keyboard on a pipe; the hooks make one key of each decoded key, count the draws
// asked for and drop mouse reports.
class KeyInputTest : public ::testing::Test, public KeyInputHooks {
 protected:
  KeyInputTest() {
    EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0);
    input_ = std::make_unique<KeyInput>(fds_[0], KeyDecoder(), *this);
  }
  ~KeyInputTest() override {
    input_.reset();
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void EndInput() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  std::vector<std::uint16_t> Rest() {
    std::vector<std::uint16_t> keys;
    while (auto event = input_->Next()) keys.push_back(event->key);
    return keys;
  }

  void Convert(const DecodedInput& input, std::deque<InputEvent>& events) override {
    if (!input.mouse) events.push_back(InputEvent::Key(input.key));
  }
  void BeforeBlocking() override { ++draws_; }
  void SeeToHostEvents() override {}

  int fds_[2] = {-1, -1};
  int draws_ = 0;
  std::unique_ptr<KeyInput> input_;
};

TEST_F(KeyInputTest, KeysComeInOrderAndNothingAfterTheEnd) {
  Type("q\x1b[Ax");
  EndInput();
  EXPECT_EQ(Rest(), (std::vector<std::uint16_t>{kQ, SpecialKeyCode(SpecialKey::kUp, 0), kX}));
  EXPECT_FALSE(input_->Next());
}

TEST_F(KeyInputTest, TakeTypedKeyFindsItAndKeepsTheOthersInOrder) {
  EXPECT_FALSE(input_->TakeTypedKey(kEscCode));
  Type("q\x1b");  // a lone Esc, told from a sequence after a moment
  Type("\x1b[Bx");
  EXPECT_TRUE(input_->InputWaiting());
  EXPECT_TRUE(input_->TakeTypedKey(kEscCode));
  EndInput();
  EXPECT_EQ(Rest(), (std::vector<std::uint16_t>{kQ, SpecialKeyCode(SpecialKey::kDown, 0), kX}));
}

TEST_F(KeyInputTest, AWakeEndsTheWaitAndKeysTypedMeanwhileStay) {
  Type("q");
  std::thread waker([this] { input_->Wake(); });
  EXPECT_FALSE(input_->WaitForWakeOrKey(kEscCode));
  waker.join();
  Type("x\x1b");
  EXPECT_TRUE(input_->WaitForWakeOrKey(kEscCode));
  EndInput();
  EXPECT_EQ(Rest(), (std::vector<std::uint16_t>{kQ, kX}));
}

// What was typed while the program worked goes: the keys the waits kept, those still unread,
// a lone Esc not yet told from a sequence, and a paste begun before and ended after.
TEST_F(KeyInputTest, DropTypedLeavesOnlyWhatIsTypedAfterIt) {
  Type("q");
  EXPECT_FALSE(input_->TakeTypedKey(kEscCode));
  Type("x\x1b[A\x1b");
  input_->DropTyped();
  Type("q");
  EXPECT_EQ(input_->Next()->key, kQ);
  Type("\x1b[200~pasted");
  EXPECT_FALSE(input_->TakeTypedKey(kEscCode));
  input_->DropTyped();
  Type(" text\x1b[201~");
  EXPECT_FALSE(input_->TakeTypedKey(kEscCode));
  Type("x");
  EndInput();
  EXPECT_EQ(Rest(), (std::vector<std::uint16_t>{kX}));
}

TEST_F(KeyInputTest, AWaitDrawsBeforeItBlocksNotWhileKeysAreThere) {
  Type("qx");
  input_->Next();
  input_->Next();
  EXPECT_EQ(draws_, 0);
  EndInput();
  EXPECT_FALSE(input_->Next());
  EXPECT_EQ(draws_, 1);
}

}  // namespace
}  // namespace korvaxi::platform
