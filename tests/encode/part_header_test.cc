#include "encode/part_header.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "encode/attachment.h"
#include "support/temp_dir.h"

namespace korvaxi {
namespace {

using namespace std::string_literals;

std::vector<MimeTypeEntry> Table(std::initializer_list<std::pair<const char*, const char*>> rows) {
  std::vector<MimeTypeEntry> table;
  for (const auto& [extension, type] : rows) table.push_back({extension, type});
  return table;
}

TEST(ContentTypeOfTest, TableWalk) {
  const auto table = Table({{"JPG", "image/jpeg"},
                            {"GZ", "application/gzip"},
                            {"PDF", "application/pdf"},
                            {"PDF", "application/x-pdf"},
                            {"\x8E", "text/x-umlaut"},
                            {"", "text/x-no-extension"}});
  const std::pair<std::string, std::string> cases[] = {
      {"README", "text/x-no-extension"},  // no dot: the empty key finds an empty extension
      {"NAME.", "text/x-no-extension"},           {"photo.jpg", "image/jpeg"},
      {"PHOTO.JPEG", "application/octet-stream"}, {"ARCHIVE.TAR.GZ", "application/gzip"},
      {"paper.Pdf", "application/pdf"},           {"NOTE.\x84", "text/x-umlaut"},  // ä finds Ä
      {"NOTE.\x82", "application/octet-stream"},  {"JPG", "text/x-no-extension"},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ContentTypeOf(name, table), type);
  }
  EXPECT_EQ(ContentTypeOf("README", Table({{"JPG", "image/jpeg"}})), "application/octet-stream");
  EXPECT_EQ(ContentTypeOf("photo.jpg", {}), "application/octet-stream");
}

TEST(BuildPartHeaderTest, ExactBytes) {
  const auto table = Table({{"PDF", "application/pdf"}});
  EXPECT_EQ(BuildPartHeader("Mein Bericht (2004).pdf", table),
            "--Next_Part_KORVAXI\r\n"
            "Content-Type: application/pdf; name=\"Mein Bericht (2004).pdf\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"Mein Bericht (2004).pdf\"\r\n");
  EXPECT_EQ(BuildPartHeader("A", {}).size(), 127u + 24 + 2);
  // Stand-ins and other code page 437 bytes are written as they are.
  EXPECT_EQ(BuildPartHeader("\xFE\x81\xE1.TXT", {}),
            "--Next_Part_KORVAXI\r\n"
            "Content-Type: application/octet-stream; name=\"\xFE\x81\xE1.TXT\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"\xFE\x81\xE1.TXT\"\r\n");
}

TEST(BuildPartHeaderTest, LongNamesAreNeverCut) {
  const std::string name = std::string(200, 'n') + ".XYZ";
  const std::string type(64, 't');
  const std::string header = BuildPartHeader(name, Table({{"XYZ", type.c_str()}}));
  EXPECT_EQ(header.size(), 127u + type.size() + 2 * name.size());
  EXPECT_NE(header.find("; name=\"" + name + "\"\r\n"), std::string::npos);
  EXPECT_TRUE(header.ends_with("filename=\"" + name + "\"\r\n"));
}

TEST(BuildPartHeaderTest, QuotesBackslashesAndControlCharacters) {
  const auto table = Table({{"TXT", "text/plain\"\n\\x"}});
  EXPECT_EQ(BuildPartHeader("a\"b\\c\x01\x1F\x7F\n\r.txt"s, table),
            "--Next_Part_KORVAXI\r\n"
            "Content-Type: text/plain\\\"_\\\\x; name=\"a\\\"b\\\\c_____.txt\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"a\\\"b\\\\c_____.txt\"\r\n");
  EXPECT_EQ(BuildPartHeader("N\0L.TXT"s, {}).find('\0'), std::string::npos);
}

// What Python's email package reads from a part: the file name (as latin-1 bytes in hex) and
// the content type, one per line.
std::string ReadBackWithPython(const std::string& part) {
  testing::ScopedTempDir dir;
  dir.Write("part", part);
  dir.Write("read.py",
            "import email, sys\n"
            "text = open(sys.argv[1], 'rb').read().decode('latin-1')\n"
            "text = text.split('\\r\\n', 1)[1]\n"  // the boundary line
            "m = email.message_from_string(text)\n"
            "print(m.get_filename().encode('latin-1').hex())\n"
            "print(m.get_param('name').encode('latin-1').hex())\n"
            "print(m.get_content_type())\n"
            "print(m.get_payload(decode=True).decode('latin-1'))\n");
  std::string command = "python3 " + (dir.path() / "read.py").string() + " " +
                        (dir.path() / "part").string() + " > " + (dir.path() / "out").string();
  if (std::system(command.c_str()) != 0) return "python3 failed";
  return dir.Read("out");
}

std::string Hex(std::string_view bytes) {
  std::ostringstream out;
  for (unsigned char ch : bytes) out << "0123456789abcdef"[ch >> 4] << "0123456789abcdef"[ch & 15];
  return out.str();
}

TEST(BuildPartHeaderTest, PythonReadsTheHeaderBack) {
  if (std::system("python3 -c 1 > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  struct Case {
    std::string name;
    std::string read_back;
  };
  const Case cases[] = {
      {std::string(120, 'L') + " long name.pdf", std::string(120, 'L') + " long name.pdf"},
      {"quote\" back\\slash.pdf", "quote\" back\\slash.pdf"},
      {"ctl\x01\x7F\x1F"
       "end.pdf",
       "ctl___end.pdf"},
      {"stand\xFEin \x81"
       "ber.pdf",
       "stand\xFEin \x81"
       "ber.pdf"},
      {"semi;colon=equals (x).pdf", "semi;colon=equals (x).pdf"},
  };
  const auto table = Table({{"PDF", "application/pdf"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string part = BuildPartHeader(c.name, table) + "\r\nQUJD\r\n\r\n";
    EXPECT_EQ(ReadBackWithPython(part),
              Hex(c.read_back) + "\n" + Hex(c.read_back) + "\napplication/pdf\nABC\n");
  }
}

}  // namespace
}  // namespace korvaxi
