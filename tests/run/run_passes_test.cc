// How often a whole run reads and writes each file, counted byte by byte in the file layer:
// XP's message is read once (its fingerprint comes with that pass), each attachment once,
// each work and part file written once and read once; the earlier result is read twice, to
// check where its messages end and to copy it. A change that adds a pass over a file fails
// here, not in a benchmark.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "support/fault_file_system.h"
#include "xp_fixture.h"

namespace korvaxi {
namespace {

using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::XpDir;

// The count of the one path that ends with `name`; 0 when none does.
std::uint64_t CountOf(const std::map<std::string, std::uint64_t>& counts, std::string_view name) {
  std::uint64_t found = 0;
  for (const auto& [path, bytes] : counts) {
    if (path.size() >= name.size() &&
        path.compare(path.size() - name.size(), name.size(), name) == 0)
      found += bytes;
  }
  return found;
}

std::uint64_t Total(const std::map<std::string, std::uint64_t>& counts) {
  std::uint64_t total = 0;
  for (const auto& [path, bytes] : counts) total += bytes;
  return total;
}

TEST(RunPasses, EachFileIsReadAndWrittenAsOftenAsTheDesignSaysAndNoMore) {
  struct Case {
    const char* name;
    std::string body;
    std::uint64_t message_passes;  // a body that holds the boundary is read again
    std::string closing;           // the closing line, with the boundary it needed
  };
  const std::string big(3 * 1024 * 1024 + 17, 'b');
  const Case cases[] = {
      {"a body of several blocks, 1Ah and line ends after its end mark",
       big + "\r\nEnde\r\n\x1A\r\n\x1A\x1A", 1, "--Next_Part_KORVAXI--\r\n"},
      {"a body that holds the boundary", big + "\r\n--Next_Part_KORVAXI\r\nEnde\r\n", 2,
       "--Next_Part_KORVAXI_1--\r\n"},
  };
  const std::string attachment(2 * 1024 * 1024 + 5, 'a');
  const std::string earlier = "EMP: x@y\r\nLEN: 5\r\n\r\nold\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XpDir xp;
    const std::string message = testing::Message(c.body);
    xp.SetMessage(message);
    xp.Write("FILES/A.BIN", attachment);
    xp.Write("AUTOEXEC/BOXA.IPS", earlier);
    auto host = xp.MakeFileSystem();
    testing::FaultFileSystem counted(*host);
    xp.Run({kDown, kEnter, kEsc}, &counted);
    ASSERT_FALSE(xp.Exists("TEMP/KVXMMSG.TMP"));
    const std::uint64_t delivered = xp.Read("AUTOEXEC/BOXA.IPS").size();
    const auto& read = counted.bytes_read;
    const auto& written = counted.bytes_written;

    EXPECT_EQ(CountOf(read, "\\KVXMMSG.TMP"), c.message_passes * message.size());
    EXPECT_EQ(CountOf(read, "\\A.BIN"), attachment.size());
    const std::uint64_t part = CountOf(written, "\\KVXMA1.TMP");
    EXPECT_GT(part, attachment.size());
    EXPECT_EQ(CountOf(read, "\\KVXMA1.TMP"), part);
    // The text's work files of the last pass are each read once, into the next file.
    const std::uint64_t ini = xp.Read("KORVAXI.INI").size();
    EXPECT_EQ(CountOf(read, "\\KORVAXI.INI"), ini);
    EXPECT_EQ(CountOf(read, "\\BOXA.IPS"), 2 * earlier.size());
    EXPECT_EQ(CountOf(written, "\\BOXA.TMP"), delivered);
    EXPECT_EQ(CountOf(read, "\\BOXA.TMP"), 0u);
    EXPECT_LE(CountOf(written, "\\KVXJRNL.TMP"), 4096u);
    EXPECT_EQ(CountOf(read, "\\KVXJRNL.TMP"), 0u);
    // Together: the header and the text are written once per pass and read once, into the
    // LEN header and the result; nothing else reads or writes a byte more.
    const std::uint64_t head = CountOf(read, "\\KVXHEAD.TMP");
    const std::uint64_t head1 = CountOf(read, "\\KVXHEAD1.TMP");
    const std::uint64_t text = CountOf(read, "\\KVXBODY.TMP");
    EXPECT_EQ(CountOf(written, "\\KVXHEAD1.TMP"), head1);
    EXPECT_EQ(earlier.size() + head1 + text + part + c.closing.size(), delivered);
    if (c.message_passes == 1) {
      EXPECT_EQ(CountOf(written, "\\KVXHEAD.TMP"), head);
      EXPECT_EQ(CountOf(written, "\\KVXBODY.TMP"), text);
    }
    EXPECT_EQ(Total(read), c.message_passes * message.size() + attachment.size() + part + ini +
                               2 * earlier.size() + head + head1 + text);
    EXPECT_EQ(Total(written), CountOf(written, "\\KVXHEAD.TMP") +
                                  CountOf(written, "\\KVXBODY.TMP") + part + head1 + delivered +
                                  CountOf(written, "\\KVXJRNL.TMP"));
  }
}

}  // namespace
}  // namespace korvaxi
