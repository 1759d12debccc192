#include "run/import_file_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvaxi {
namespace {

bool EndsOnBoundary(const std::string& bytes, std::size_t piece) {
  ImportFileScan scan;
  for (std::size_t at = 0; at < bytes.size(); at += piece) scan.Feed(bytes.substr(at, piece));
  return scan.EndsOnBoundary();
}

// Each file is fed whole and byte by byte: a line end or a body split between two reads
// counts as in one.
TEST(ImportFileScanTest, AFileEndsOnABoundaryOnlyWhereItsLenLinesSay) {
  const std::string huge_number = "LEN: 99999999999999999999999\r\n";
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"\r\n\n", true},
      {"EMP: a\r\nLEN: 3\r\n\r\nabc", true},
      {"EMP: a\r\nLEN: 3\r\n\r\nab", false},
      {"EMP: a\r\nLEN: 3\r\n\r\nabcd", false},
      {"LEN: 0\r\n\r\n", true},
      {"LEN: 2\r\n\r\n\r\n", true},          // the body is a line end
      {"LEN: 2\r\n\r\n\r\n\r\n", true},      // and a line end follows it
      {"LEN: 2\r\n\r\r\n", true},            // an empty line that ends at a bare CR
      {"len:\t 1 \r\nX: y\r\n\r\nz", true},  // the name in any case, blanks around the value
      {"LEN: 1\nX: y\r\n\r\nz", false},      // a bare LF ends no line: no LEN line here
      {"X-LEN: 1\r\n\r\nz", false},
      {"LEN:\r\n\r\n", false},
      {"LEN: -1\r\n\r\n", false},
      {"LEN: +1\r\n\r\nz", false},  // digits only: no sign, no blank or letter inside
      {"LEN: 1 1\r\n\r\nz", false},
      {"LEN: 1a\r\n\r\nz", false},
      {"LEN: 0x1\r\n\r\nz", false},
      {"LEN: 003\r\n\r\nabc", true},  // leading zeros count as digits
      {huge_number + "\r\n", false},
      {"LEN: 1\r\n\r\nzLEN: 1\r\n\r\nz", true},
      {"LEN: 1\r\n\r\nz\x1A", false},
      {"LEN: 1\r\n", false},
      {"LEN: 5\r\nLEN: 1\r\n\r\nabcde", true},  // the first LEN line counts
      {"U-X: " + std::string(5000, 'q') + "LEN: 1\r\nLEN: 1\r\n\r\nz", true},
  };
  for (const auto& [bytes, whole] : cases) {
    SCOPED_TRACE(bytes.substr(0, 60));
    EXPECT_EQ(EndsOnBoundary(bytes, bytes.size() + 1), whole);
    EXPECT_EQ(EndsOnBoundary(bytes, 1), whole);
  }
}

}  // namespace
}  // namespace korvaxi
