/*
 * Checks the two encoders of full lines against coreutils' base64 and against each other, then the
 * encoder of a single last line against texts written out by hand. FullLines runs either full-line
 * encoder through a function pointer.
 */
#include "encode/base64.h"

#include <gtest/gtest.h>

#include <string>

#include "encode/encode_fixture.h"

namespace korvaxi {
namespace {

std::string FullLines(std::size_t (*encode)(const std::uint8_t*, std::size_t, char*),
                      const std::string& bytes) {
  std::string out(bytes.size() / kLineBytes * kFullLineSize, '\0');
  // The encoder fills the buffer before the resize, which then cuts it to the size reported, so a
  // wrong count shows as a different length.
  out.resize(encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() / kLineBytes,
                    out.data()));
  return out;
}

TEST(Base64Test, BothLineEncodersMatchTheReference) {
  testing::ScopedTempDir dir;
  for (std::size_t lines : {1, 2, 3, 1000}) {
    SCOPED_TRACE(lines);
    const std::string bytes = testing::SampleBytes(lines * kLineBytes, lines);
    const std::string reference = testing::ReferenceBase64(dir.Write("in", bytes));
    EXPECT_EQ(FullLines(EncodeFullLines, bytes), reference);
    EXPECT_EQ(FullLines(EncodeFullLinesPortable, bytes), reference);
  }
  // Input at every alignment: the vector loads must not depend on it.
  const std::string bytes = testing::SampleBytes(7 * kLineBytes + 16, 7);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // At the largest offset, 15, the seven lines still end within the 16 spare bytes. The portable
  // encoder, compared with the reference above, is the measure here.
  for (std::size_t offset = 1; offset < 16; ++offset) {
    SCOPED_TRACE(offset);
    std::string vector(7 * kFullLineSize, '\0'), portable(7 * kFullLineSize, '\0');
    EncodeFullLines(data + offset, 7, vector.data());
    EncodeFullLinesPortable(data + offset, 7, portable.data());
    EXPECT_EQ(vector, portable);
  }
}

TEST(Base64Test, LastLinePadding) {
  // 52 bytes are 17 groups of three and one byte over: 68 characters and "AA==", which fill the
  // line of 72.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"M", "TQ=="},        {"Ma", "TWE="},
      {"Man", "TWFu"}, {"\xFF\xFE", "//4="}, {std::string(52, '\0'), std::string(70, 'A') + "=="},
  };
  for (const auto& [bytes, line] : cases) {
    SCOPED_TRACE(line);
    char out[kLineChars];
    std::size_t size =
        EncodeLine(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
    EXPECT_EQ(std::string(out, size), line);
  }
}

}  // namespace
}  // namespace korvaxi
