/*
 * Checks that TextPartHeaderSize and LenConstant agree with the lines TextPartHeader really gives
 * under five ConvChar values, and fixes the boundary and closing lines as text.
 */
#include "run/message_frame.h"

#include <gtest/gtest.h>

namespace korvaxi {
namespace {

TEST(MessageFrame, LenConstantIsTheTextPartHeaderAndTheClosingLine) {
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"YES", 169}, {"NO", 171}, {"ISO", 171}, {"", 171}, {"OTHER", 171}};
  for (const auto& [conv, constant] : cases) {
    SCOPED_TRACE(conv);
    Settings settings;
    settings.ConvChar = CharConversionOf(conv);
    std::size_t written = 0;
    // The lines come without their line ends, hence the 2. For YES this gives 146, and the 23
    // bytes of the closing line make 169.
    for (const std::string& line : TextPartHeader(settings)) written += line.size() + 2;
    EXPECT_EQ(TextPartHeaderSize(settings), written);
    EXPECT_EQ(LenConstant(settings), written + ClosingLine().size());
    EXPECT_EQ(LenConstant(settings), constant);
  }
  EXPECT_EQ(BoundaryLine(), "--Next_Part_KORVAXI");
  EXPECT_EQ(ClosingLine(), "--Next_Part_KORVAXI--\r\n");
}

}  // namespace
}  // namespace korvaxi
