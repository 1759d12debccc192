// A text part says that its text is UTF-8 when every byte of the file proves it, found while
// the file is read once for its base64 lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "encode/attachment.h"
#include "encode/encode_fixture.h"
#include "encode/part_header.h"
#include "support/fault_file_system.h"

namespace korvaxi {
namespace {

using testing::DosDrive;

class PartCharsetTest : public testing::EncodeTest {
 protected:
  PartCharsetTest() {
    settings_.MimeTypes.push_back({"TXT", "text/plain"});
    settings_.MimeTypes.push_back({"ISO", "text/plain; charset=iso-8859-1"});
    settings_.SystemTypes.AddLines("text/html html\napplication/json json\n");
  }
  /// The part file that `bytes` must give under the content type `type`.
  std::string Expected(const std::string& name, const std::string& type, const std::string& bytes) {
    std::filesystem::path file = drive_.dir().Write("REF/" + name, bytes);
    return PartHeaderOf(type, name) + "\r\n" + testing::ReferenceBase64(file) +
           (bytes.empty() ? "" : "\r\n");
  }
  /// The names in the temporary directory: the part file alone, nothing left beside it.
  std::vector<std::string> TempNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(drive_.Host("TEMP")))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

constexpr std::size_t kBlock = 884736;  // the encoder's block: a cut between two reads

TEST_F(PartCharsetTest, TextTypesNameUtf8OnlyWhenEveryByteIsUtf8BeyondAscii) {
  const std::string utf8_line = "Gr\xC3\xBC\xC3\x9F\x65 \xE6\x97\xA5\xE6\x9C\xAC\r\n";
  // A character of three bytes across the cut between the first two reads.
  std::string across = std::string(kBlock - 1, 'a') + "\xE6\x97\xA5" + std::string(100, 'b');
  std::string late_latin1 = std::string(kBlock + 10, 'a') + "\xFC";
  std::string late_utf8 = std::string(kBlock + 10, 'a') + "\xC3\xBC";
  struct Case {
    std::string name, bytes, type;
  };
  const Case cases[] = {
      {"ASCII.TXT", "plain ASCII\r\n", "text/plain"},
      {"UTF8.TXT", utf8_line, "text/plain; charset=utf-8"},
      {"LATIN1.TXT", "Gr\xFC\xDF\x65\r\n", "text/plain"},
      {"CUT.TXT", "abc\xE6\x97", "text/plain"},
      {"EMPTY.TXT", "", "text/plain"},
      {"PAGE.HTML", "<p>\xC3\xBC</p>", "text/html; charset=utf-8"},
      {"DATA.JSON", "\"\xC3\xBC\"", "application/json"},
      {"DATA.PDF", utf8_line, "application/pdf"},
      {"OWN.ISO", utf8_line, "text/plain; charset=iso-8859-1"},
      {"ACROSS.TXT", across, "text/plain; charset=utf-8"},
      {"LATE1.TXT", late_latin1, "text/plain"},
      {"LATE8.TXT", late_utf8, "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncodeBytes(c.name, c.bytes);
    EXPECT_EQ(result_, EncodeResult::kAttached);
    EXPECT_EQ(Part(), Expected(c.name, c.type, c.bytes));
    EXPECT_EQ(TempNames(), std::vector<std::string>{"KVXMA1.TMP"});
  }
}

TEST_F(PartCharsetTest, AFailedRewriteLeavesNoPartFile) {
  using Fault = testing::FaultFileSystem;
  const std::string bytes = std::string(30, 'a') + "\xC3\xBC";
  // The disk fills once the first form is written whole, while the second is written.
  const std::size_t first_form = Expected("UTF8.TXT", "text/plain", bytes).size();
  const std::pair<const char*, std::function<void(Fault&)>> cases[] = {
      {"the first form cannot be put aside", [](Fault& f) { f.FailPath(".UT8", 5, true); }},
      {"the disk fills while it is copied",
       [first_form](Fault& f) { f.FillDiskAfter(first_form + 100); }},
  };
  drive_.dir().Write("IN/UTF8.TXT", bytes);
  for (const auto& [what, inject] : cases) {
    SCOPED_TRACE(what);
    Fault faulty(drive_.fs());
    inject(faulty);
    FileServices files(faulty);
    Encode(DosDrive::Dos("IN/UTF8.TXT"), "UTF8.TXT", bytes.size(), 1, &files);
    EXPECT_EQ(result_, EncodeResult::kPartNotCreated);
    EXPECT_TRUE(TempNames().empty());
    EXPECT_EQ(faulty.open_files, 0);
  }
  Encode(DosDrive::Dos("IN/UTF8.TXT"), "UTF8.TXT", bytes.size());
  EXPECT_EQ(Part(), Expected("UTF8.TXT", "text/plain; charset=utf-8", bytes));
}

}  // namespace
}  // namespace korvaxi
