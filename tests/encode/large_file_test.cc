// A sparse file of more than 4 GiB is encoded whole; a slow test. The part file of almost
// 6 GB is not kept: a file layer counts its bytes and keeps only the pieces that are checked,
// so the test needs no free disk space beyond the sparse input.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "encode/encode_fixture.h"
#include "encode/part_header.h"
#include "support/forwarding_file_system.h"

namespace korvaxi {
namespace {

using testing::DosDrive;
using testing::EncodeTest;

std::string ReadAt(const std::filesystem::path& file, std::uint64_t offset, std::size_t size) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void WriteAt(const std::filesystem::path& file, std::uint64_t offset, const std::string& bytes) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The process's peak resident memory in KiB, from /proc; 0 when it cannot be read.
std::uint64_t PeakMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6));
  }
  return 0;
}

// Takes the bytes written to one file without storing them: counts them and keeps the
// pieces that start at the offsets asked for.
class CountingSink : public testing::ForwardingFileSystem {
 public:
  CountingSink(platform::Host& inner, std::string path, std::map<std::uint64_t, std::size_t> pieces)
      : ForwardingFileSystem(inner), path_(std::move(path)), wanted_(std::move(pieces)) {}

  DosCode Open(std::string_view path, platform::OpenKind kind, Handle& handle) override {
    DosCode code = inner_.Open(path, kind, handle);
    if (code == platform::kOk && path == path_) sink_ = handle;
    return code;
  }
  DosCode Write(Handle handle, const void* buffer, std::size_t count, std::size_t& done) override {
    if (handle != sink_) return inner_.Write(handle, buffer, count, done);
    const char* bytes = static_cast<const char*>(buffer);
    for (const auto& [offset, size] : wanted_) {
      std::string& piece = pieces_[offset];
      std::uint64_t from = offset + piece.size();
      if (piece.size() < size && from >= written_ && from < written_ + count) {
        std::size_t take = std::min<std::uint64_t>(size - piece.size(), written_ + count - from);
        piece.append(bytes + (from - written_), take);
      }
    }
    written_ += count;
    done = count;
    return platform::kOk;
  }

  std::uint64_t written() const { return written_; }
  std::string piece(std::uint64_t offset) const {
    auto found = pieces_.find(offset);
    return found == pieces_.end() ? std::string() : found->second;
  }

 private:
  std::string path_;
  std::map<std::uint64_t, std::size_t> wanted_;
  std::map<std::uint64_t, std::string> pieces_;
  Handle sink_ = -1;
  std::uint64_t written_ = 0;
};

TEST_F(EncodeTest, FileOver4GiBIsEncodedWhole) {
  constexpr std::uint64_t kSize = (std::uint64_t{1} << 32) + 1001;
  const std::filesystem::path input = drive_.dir().Write("IN/HUGE.BIN", "");
  std::error_code error;
  std::filesystem::resize_file(input, kSize, error);
  if (error) {
    GTEST_SKIP() << "the temporary directory " << drive_.dir().path()
                 << " cannot hold a sparse file of 4 GiB and 1001 bytes: " << error.message();
  }
  // Marks across the 2 GiB and 4 GiB borders and at the very end.
  const std::uint64_t marks[] = {0, (std::uint64_t{1} << 31) - 20, (std::uint64_t{1} << 32) - 20,
                                 kSize - 300};
  for (std::uint64_t mark : marks) WriteAt(input, mark, testing::SampleBytes(300, mark % 97));

  // Each mark's lines in the part file, against the reference of the same bytes.
  const std::size_t header = BuildPartHeader("HUGE.BIN", settings_.MimeTypes).size() + 2;
  const std::uint64_t full_lines = kSize / 54, rest = kSize % 54;
  const std::uint64_t part_size = header + full_lines * 74 + ((rest + 2) / 3) * 4 + 2 + 2;
  std::map<std::uint64_t, std::string> expected;
  for (std::uint64_t mark : marks) {
    const std::uint64_t first_line = mark / 54;
    const std::filesystem::path piece =
        drive_.dir().Write("REF/PIECE", ReadAt(input, first_line * 54, 8 * 54));
    expected[header + first_line * 74] = testing::ReferenceBase64(piece);
  }
  expected[part_size - 4] = "\r\n\r\n";
  std::map<std::uint64_t, std::size_t> wanted;
  for (const auto& [offset, text] : expected) wanted[offset] = text.size();

  CountingSink sink(drive_.fs(), PartPath(1), wanted);
  FileServices files(sink);
  const std::uint64_t peak_before = PeakMemoryKiB();
  Encode(DosDrive::Dos("IN/HUGE.BIN"), "HUGE.BIN", kSize, 1, &files);
  ASSERT_EQ(error_code_, ErrorCode::kNone);
  // The file is streamed: memory stays bounded.
  EXPECT_LT(PeakMemoryKiB() - peak_before, 16u * 1024);

  EXPECT_EQ(sink.written(), part_size);
  for (const auto& [offset, text] : expected) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(sink.piece(offset), text);
  }
}

}  // namespace
}  // namespace korvaxi
