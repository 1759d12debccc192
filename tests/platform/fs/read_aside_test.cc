#include "platform/fs/read_aside.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "support/temp_dir.h"

namespace korvaxi::platform {
namespace {

using korvaxi::testing::ScopedTempDir;

// The caller's side: waits for wakes, and gives up once `give_up_after` waits have ended.
class CountingWatch : public ReadWatch {
 public:
  explicit CountingWatch(int give_up_after = -1) : give_up_after_(give_up_after) {}
  bool Wait() override {
    std::unique_lock lock(mutex_);
    if (waits_++ == give_up_after_) return false;
    woken_cv_.wait(lock, [this] { return woken_; });
    woken_ = false;
    return true;
  }
  void Wake() override {
    std::lock_guard lock(mutex_);
    woken_ = true;
    woken_cv_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_cv_;
  bool woken_ = false;
  int waits_ = 0;
  const int give_up_after_;
};

TEST(AsideReaderTest, HandsOutTheFileInAnySizesOfRequest) {
  ScopedTempDir dir;
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  int fd = ::open(dir.Write("F", bytes).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::shared_ptr<AsideReader> reader = AsideReader::Start(fd);
  ASSERT_TRUE(reader);
  CountingWatch watch;
  std::string got;
  // The first request sets the block size; later ones are larger, smaller, and past the end.
  for (std::size_t size : {65536u, 100000u, 1u, 7u, 65536u, 200000u, 10u}) {
    std::string piece(size, '\0');
    std::size_t done = 0;
    ASSERT_EQ(reader->Read(piece.data(), size, done, watch), kOk);
    got.append(piece, 0, done);
  }
  EXPECT_EQ(got, bytes);
  std::size_t done = 1;
  char byte;
  EXPECT_EQ(reader->Read(&byte, 1, done, watch), kOk);
  EXPECT_EQ(done, 0u);
  ::close(fd);
}

TEST(AsideReaderTest, AReadThatNeverEndsIsGivenUpAndLeftToItsThread) {
  ScopedTempDir dir;
  const std::string fifo = (dir.path() / "PIPE").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Open for reading and writing: nothing written, a read waits for good.
  int fd = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  std::shared_ptr<AsideReader> reader = AsideReader::Start(fd);
  ASSERT_TRUE(reader);
  CountingWatch watch(/*give_up_after=*/0);
  char buffer[16];
  std::size_t done = 5;
  EXPECT_EQ(reader->Read(buffer, sizeof buffer, done, watch), kReadGivenUp);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(reader->Read(buffer, sizeof buffer, done, watch), kReadGivenUp);
  reader.reset();
  // The caller's descriptor goes; the thread still holds its own and ends once its read
  // does, its bytes going nowhere.
  int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ::close(fd);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(::write(writer, "late bytes", 10), 10);
  ::close(writer);
}

}  // namespace
}  // namespace korvaxi::platform
