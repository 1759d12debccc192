// A sparse file of more than 4 GiB is encoded whole; a longer test.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "encode/encode_fixture.h"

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

TEST_F(EncodeTest, FileOver4GiBIsEncodedWhole) {
  constexpr std::uint64_t kSize = (std::uint64_t{1} << 32) + 1001;
  const std::filesystem::path input = drive_.dir().Write("IN/HUGE.BIN", "");
  std::filesystem::resize_file(input, kSize);
  // Marks across the 2 GiB and 4 GiB borders and at the very end.
  const std::uint64_t marks[] = {0, (std::uint64_t{1} << 31) - 20, (std::uint64_t{1} << 32) - 20,
                                 kSize - 300};
  for (std::uint64_t mark : marks) WriteAt(input, mark, testing::SampleBytes(300, mark % 97));

  const std::uint64_t peak_before = PeakMemoryKiB();
  Encode(DosDrive::Dos("IN/HUGE.BIN"), "HUGE.BIN", kSize);
  ASSERT_EQ(error_code_, ErrorCode::kNone);
  // The file is streamed: memory stays bounded.
  EXPECT_LT(PeakMemoryKiB() - peak_before, 16u * 1024);

  const std::filesystem::path part = drive_.Host("TEMP/KVXMA1.TMP");
  const std::size_t header = BuildPartHeader("HUGE.BIN", settings_.MimeTypes).size() + 2;
  const std::uint64_t full_lines = kSize / 54, rest = kSize % 54;
  EXPECT_EQ(std::filesystem::file_size(part),
            header + full_lines * 74 + ((rest + 2) / 3) * 4 + 2 + 2);
  // Each mark's lines, up to the file's end, against the reference of the same bytes.
  for (std::uint64_t mark : marks) {
    SCOPED_TRACE(mark);
    const std::uint64_t first_line = mark / 54;
    const std::string bytes = ReadAt(input, first_line * 54, 8 * 54);
    const std::filesystem::path piece = drive_.dir().Write("REF/PIECE", bytes);
    const std::string lines = testing::ReferenceBase64(piece);
    EXPECT_EQ(ReadAt(part, header + first_line * 74, lines.size()), lines);
  }
  EXPECT_EQ(ReadAt(part, std::filesystem::file_size(part) - 4, 4), "\r\n\r\n");
  std::filesystem::remove(part);
}

}  // namespace
}  // namespace korvaxi
