#include "encode/part_header.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "encode/base64.h"
#include "files/paths.h"
#include "support/temp_dir.h"
#include "text/ascii.h"
#include "text/text_helpers.h"
#include "text/utf8_text.h"

namespace korvaxi {
namespace {

using namespace std::string_literals;

std::vector<MimeTypeEntry> Table(std::initializer_list<std::pair<const char*, const char*>> rows) {
  // Rows keep their order and duplicates stay in, which the table walk needs to show which of two
  // equal extensions wins.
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
  // PDF is listed twice and the first row wins. Only what follows the last dot counts, so
  // ARCHIVE.TAR.GZ is looked up as GZ, and it must match as a whole: JPEG does not find JPG. A
  // name that is just "JPG" has no dot and so no extension. The bytes \x84 and \x8E are ä and Ä in
  // code page 437, while \x82 has no row.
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
  // The same name without a dot as above, but now no row has an empty extension, so the general
  // type is used.
  EXPECT_EQ(ContentTypeOf("README", Table({{"JPG", "image/jpeg"}})), "application/octet-stream");
  EXPECT_EQ(ContentTypeOf("photo.jpg", {}), "application/octet-stream");
}

TEST(ContentTypeOfTest, MimeLinesWinThenTheSystemsTypeByTheWholeExtension) {
  const std::string_view docx =
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
  TypeTable system;
  system.AddLines("image/jpeg jpeg jpg jpe\ntext/plain txt\napplication/gzip gz\n" +
                  std::string(docx) + " docx\n");
  // MIME:JPEG=image/x-jpe keeps its rule: the extension is cut to JPE.
  const std::vector<MimeTypeEntry> lines = {{"JPE", "image/x-jpe"}, {"TXT", "text/x-mine"}};
  const std::pair<std::string, std::string> cases[] = {
      {"photo.jpe", "image/x-jpe"},
      {"photo.JPEG", "image/jpeg"},
      {"photo.jpg", "image/jpeg"},
      {"note.txt", "text/x-mine"},
      {"  spaced name.docx  ", std::string(docx)},  // never cut, blanks at the end left out
      {"archive.tar.gz", "application/gzip"},
      {"README", "application/octet-stream"},
      {"name.", "application/octet-stream"},
      {"name.unknown", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ContentTypeOf(name, lines, system), type);
  }
}

// BuildPartHeader is called in two forms. With one name, that name both picks the type and is
// shown; with two, the first picks the type and the second is shown. The fourth argument of the
// longer form replaces the boundary, so "B" gives the line "--B".
TEST(BuildPartHeaderTest, ExactBytes) {
  const auto table = Table({{"PDF", "application/pdf"}});
  // The text ends with the last header line. The blank line before the body is not part of it, so
  // code that builds a whole part has to add a CR LF.
  EXPECT_EQ(BuildPartHeader("Mein Bericht (2004).pdf", table),
            "--Next_Part_KORVAXI\r\n"
            "Content-Type: application/pdf; name=\"Mein Bericht (2004).pdf\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"Mein Bericht (2004).pdf\"\r\n");
  // 127 is everything but the type and the two copies of the name: 21 for the boundary line, 25
  // for the content type line, 35 for the encoding line and 46 for the disposition line, each with
  // its CR LF. Here 24 is the length of application/octet-stream and 2 is "A" twice, 153 in all.
  EXPECT_EQ(BuildPartHeader("A", {}).size(), 127u + 24 + 2);
  // A name as listed on a drive without long names is told as its code page 437 text.
  EXPECT_EQ(BuildPartHeader("\xFE\x81\xE1.TXT", {}),
            "--Next_Part_KORVAXI\r\n"
            "Content-Type: application/octet-stream; name=\"=?UTF-8?B?4pagw7zDny5UWFQ=?=\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename*=UTF-8''%E2%96%A0%C3%BC%C3%9F.TXT\r\n");
  // The content type follows the name as listed, not the one told.
  EXPECT_EQ(BuildPartHeader("BERICHT.PDF", "Bericht.txt", table, "B"),
            "--B\r\n"
            "Content-Type: application/pdf; name=\"Bericht.txt\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"Bericht.txt\"\r\n");
}

TEST(BuildPartHeaderTest, LongNamesAreNeverCut) {
  const std::string name = std::string(200, 'n') + ".XYZ";
  const std::string type(64, 't');
  const std::string header = BuildPartHeader(name, Table({{"XYZ", type.c_str()}}));
  // The name has 204 characters, so the sum is 127 + 64 + 408 = 599. An added line fold would show
  // here as well as a cut.
  EXPECT_EQ(header.size(), 127u + type.size() + 2 * name.size());
  // The search text runs to the closing quote and the line end, so a name cut short or continued
  // on another line would not be found.
  EXPECT_NE(header.find("; name=\"" + name + "\"\r\n"), std::string::npos);
  EXPECT_TRUE(header.ends_with("filename=\"" + name + "\"\r\n"));
}

TEST(BuildPartHeaderTest, NoControlCharacterQuoteOrBackslashReachesTheHeaderRaw) {
  const auto table = Table({{"TXT", "text/plain\"\n\\x"}});
  EXPECT_EQ(BuildPartHeader("a\"b\\c.txt", "a\"b\\c\x01\x1F\x7F\n\r\0.txt"s, table),
            "--Next_Part_KORVAXI\r\n"
            "Content-Type: text/plain\\\"_\\\\x; name=\"=?UTF-8?B?YSJiXGNfX19fX18udHh0?=\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename*=UTF-8''a%22b%5Cc______.txt\r\n");
}

TEST(BuildPartHeaderTest, TrailingBlanksAreNoPartOfTheExtension) {
  const auto table = Table({{"TXT", "text/plain"}});
  EXPECT_EQ(ContentTypeOf("  spaced name.txt  ", table), "text/plain");
  EXPECT_EQ(ContentTypeOf("   ", Table({{"", "text/x-empty"}})), "text/x-empty");
  EXPECT_NE(BuildPartHeader("  spaced name.txt  ", table)
                .find("Content-Type: text/plain; name=\"  spaced name.txt  \"\r\n"),
            std::string::npos);
}

std::string Hex(std::string_view bytes) {
  std::ostringstream out;
  // The loop variable is unsigned because a plain char may be negative from 0x80 on, and the shift
  // would then give an index before the digits. The result has the form of Python's hex(): the two
  // bytes of ü give "c3bc".
  for (unsigned char ch : bytes) out << "0123456789abcdef"[ch >> 4] << "0123456789abcdef"[ch & 15];
  return out.str();
}

// How the independent readers take each part (a part header, its empty line, its base64
// line): one line per part with the file name under Python's policy=compat32, the file name
// under policy=default and the content type's name under policy=default, each as UTF-8 in
// hex, then the content type, the payload in hex, and whether munpack, given all the parts
// as one message, wrote a file of exactly that payload ("munpack"; "absent" without munpack).
std::vector<std::string> ReadBack(const std::vector<std::string>& parts) {
  testing::ScopedTempDir dir;
  for (std::size_t i = 0; i < parts.size(); ++i) dir.Write("part" + std::to_string(i), parts[i]);
  dir.Write(
      "read.py",
      "import email, email.policy, os, shutil, subprocess, sys, tempfile\n"
      "parts = [open(path, 'rb').read() for path in sys.argv[1:]]\n"
      "unpacked = None\n"
      "if shutil.which('munpack'):\n"
      "    whole = (b'MIME-Version: 1.0\\r\\nContent-Type: multipart/mixed; '\n"
      "             b'boundary=\"Next_Part_KORVAXI\"\\r\\n\\r\\n' + b''.join(parts) +\n"
      "             b'--Next_Part_KORVAXI--\\r\\n')\n"
      "    with tempfile.TemporaryDirectory() as tmp:\n"
      "        out = os.path.join(tmp, 'out')\n"
      "        os.mkdir(out)\n"
      "        open(os.path.join(tmp, 'message'), 'wb').write(whole)\n"
      "        subprocess.run(['munpack', '-q', '-C', out, os.path.join(tmp, 'message')],\n"
      "                       check=True, capture_output=True)\n"
      // A "/" of an encoded word makes munpack write into a directory of that name.
      "        unpacked = [open(os.path.join(top, name), 'rb').read()\n"
      "                    for top, _, names in os.walk(out) for name in names\n"
      "                    if not name.endswith('.desc')]\n"
      "for data in parts:\n"
      "    data = data.split(b'\\r\\n', 1)[1]\n"  // the boundary line
      "    old = email.message_from_bytes(data, policy=email.policy.compat32)\n"
      "    new = email.message_from_bytes(data, policy=email.policy.default)\n"
      "    names = [old.get_filename(), new.get_filename(),\n"
      "             new['content-type'].params['name']]\n"
      "    payload = new.get_payload(decode=True)\n"
      "    seen = 'absent' if unpacked is None else 'munpack' if payload in unpacked else 'lost'\n"
      "    print(' '.join(n.encode('utf-8', 'surrogateescape').hex() for n in names),\n"
      "          new.get_content_type(), payload.hex(), seen)\n");
  std::string command = "python3 " + (dir.path() / "read.py").string();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    command += ' ';
    command += (dir.path() / ("part" + std::to_string(i))).string();
  }
  command += " > " + (dir.path() / "out").string();
  if (std::system(command.c_str()) != 0) return {"python3 failed"};
  std::istringstream out(dir.Read("out"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

// Bytes of their own for the part of case `index`, with the CR, LF and bytes past ASCII that
// a reader must keep as they are.
std::string PayloadOf(std::size_t index) {
  std::string payload = "part ";
  payload += std::to_string(index);
  payload.append("\r\n\x00\xFF\r", 5);
  return payload;
}

std::string Base64Of(std::string_view bytes) {
  char line[kLineChars];
  std::size_t size =
      EncodeLine(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), line);
  return std::string(line, size);
}

// The name told after the FILENAMES rule, as the selector applies it: 1 capitals of a to z
// and ä, ö, ü; 2 small letters of A to Z.
std::string AfterRule(std::string_view name, int mode) {
  // Größe.pdf becomes GRÖßE.PDF under mode 1, where ß stays as it is. Under mode 2 Größe
  // ÄNDERN.PDF becomes größe Ändern.pdf, as the capital Ä is not a letter of A to Z.
  if (mode == 1) return UpperNameUtf8(name);
  if (mode == 2) return LowerAsciiText(name);
  return std::string(name);
}

TEST(BuildPartHeaderTest, EveryNameReadsBackAsTold) {
  if (std::system("python3 -c 1 > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  struct Case {
    std::string host_name;                   ///< the host's own name of the file
    int mode;                                ///< FILENAMES: 0 as found, 1 capitals, 2 small letters
    std::string told;                        ///< the name the recipient must read, UTF-8
    std::string name_param, filename_param;  ///< the header's two parameters
  };
  const std::string long_plain = std::string(102, 'L') + ".pdf";
  const std::string japanese =
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3"
      "\x83\xAB\xE5\x90\x8D\xE3\x81\xAF\xE3\x81\xA8\xE3\x81\xA6\xE3\x82\x82\xE9\x95\xB7\xE3\x81"
      "\x84\xE3\x81\xAE\xE3\x81\xA7\xE8\xA4\x87\xE6\x95\xB0\xE3\x81\xAE\xE5\x8D\x98\xE8\xAA\x9E"
      "\xE3\x81\x8C\xE5\xBF\x85\xE8\xA6\x81\xE3\x81\xA7\xE3\x81\x99.txt";
  const std::string emoji = std::string(42, 'a') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80.png";
  const Case cases[] = {
      {"Mein Bericht (2004).pdf", 0, "Mein Bericht (2004).pdf", "name=\"Mein Bericht (2004).pdf\"",
       "filename=\"Mein Bericht (2004).pdf\""},
      {long_plain, 0, long_plain, "name=\"" + long_plain + "\"", "filename=\"" + long_plain + "\""},
      {"semi;colon=equals.pdf", 0, "semi;colon=equals.pdf", "name=\"semi;colon=equals.pdf\"",
       "filename=\"semi;colon=equals.pdf\""},
      {"Bericht \xC3\xBC"
       "ber.pdf",
       0,
       "Bericht \xC3\xBC"
       "ber.pdf",
       "name=\"=?UTF-8?B?QmVyaWNodCDDvGJlci5wZGY=?=\"", "filename*=UTF-8''Bericht%20%C3%BCber.pdf"},
      {"Sie sagte \"hallo\".pdf", 0, "Sie sagte \"hallo\".pdf",
       "name=\"=?UTF-8?B?U2llIHNhZ3RlICJoYWxsbyIucGRm?=\"",
       "filename*=UTF-8''Sie%20sagte%20%22hallo%22.pdf"},
      {"back\\slash.pdf", 0, "back\\slash.pdf", "name=\"=?UTF-8?B?YmFja1xzbGFzaC5wZGY=?=\"",
       "filename*=UTF-8''back%5Cslash.pdf"},
      // 15 characters of three bytes fill a word; the rest goes into a second one.
      {japanese, 0, japanese,
       "name=\"=?UTF-8?B?5pel5pys6Kqe44Gu44OV44Kh44Kk44Or5ZCN44Gv44Go44Gm44KC6ZW344GE?= "
       "=?UTF-8?B?44Gu44Gn6KSH5pWw44Gu5Y2Y6Kqe44GM5b+F6KaB44Gn44GZLnR4dA==?=\"",
       "filename*=UTF-8''%E6%97%A5%E6%9C%AC%E8%AA%9E%E3%81%AE%E3%83%95%E3%82%A1%E3%82%A4%E3%83%"
       "AB%E5%90%8D%E3%81%AF%E3%81%A8%E3%81%A6%E3%82%82%E9%95%B7%E3%81%84%E3%81%AE%E3%81%A7%E8%"
       "A4%87%E6%95%B0%E3%81%AE%E5%8D%98%E8%AA%9E%E3%81%8C%E5%BF%85%E8%A6%81%E3%81%A7%E3%81%99."
       "txt"},
      // 42 bytes and a four-byte character would make 46: the character opens the next word.
      {emoji, 0, emoji,
       "name=\"=?UTF-8?B?YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh?= "
       "=?UTF-8?B?8J+YgPCfmIAucG5n?=\"",
       "filename*=UTF-8''" + std::string(42, 'a') + "%F0%9F%98%80%F0%9F%98%80.png"},
      {"bad\xFF.pdf", 0, "bad\xEF\xBF\xBD.pdf", "name=\"=?UTF-8?B?YmFk77+9LnBkZg==?=\"",
       "filename*=UTF-8''bad%EF%BF%BD.pdf"},
      {"Gr\xC3\xB6\xC3\x9F"
       "e.pdf",
       1,
       "GR\xC3\x96\xC3\x9F"
       "E.PDF",
       "name=\"=?UTF-8?B?R1LDlsOfRS5QREY=?=\"", "filename*=UTF-8''GR%C3%96%C3%9FE.PDF"},
      {"Gr\xC3\xB6\xC3\x9F"
       "e \xC3\x84NDERN.PDF",
       2,
       "gr\xC3\xB6\xC3\x9F"
       "e \xC3\x84ndern.pdf",
       "name=\"=?UTF-8?B?Z3LDtsOfZSDDhG5kZXJuLnBkZg==?=\"",
       "filename*=UTF-8''gr%C3%B6%C3%9Fe%20%C3%84ndern.pdf"},
      {"Mein Bericht.pdf", 1, "MEIN BERICHT.PDF", "name=\"MEIN BERICHT.PDF\"",
       "filename=\"MEIN BERICHT.PDF\""},
      // Looks like an encoded word: readers would decode it, so it is encoded itself.
      {"=?UTF-8?B?SGFsbG8=?=.pdf", 0, "=?UTF-8?B?SGFsbG8=?=.pdf",
       "name=\"=?UTF-8?B?PT9VVEYtOD9CP1NHRnNiRzg9Pz0ucGRm?=\"",
       "filename*=UTF-8''%3D%3FUTF-8%3FB%3FSGFsbG8%3D%3F%3D.pdf"},
      {"a=b?c.pdf", 0, "a=b?c.pdf", "name=\"a=b?c.pdf\"", "filename=\"a=b?c.pdf\""},
      // Controls (TAB, LF, CR, ESC, DEL, C1 NEL) and controls of the bidirectional order
      // each become "_": "invoice<RLO>fdp.exe" must not read as "invoiceexe.pdf".
      {"tab\tlf\ncr\resc\x1B[1mdel\x7Fnel\xC2\x85.pdf", 0, "tab_lf_cr_esc_[1mdel_nel_.pdf",
       "name=\"tab_lf_cr_esc_[1mdel_nel_.pdf\"", "filename=\"tab_lf_cr_esc_[1mdel_nel_.pdf\""},
      {"invoice\xE2\x80\xAE"
       "fdp.exe",
       0, "invoice_fdp.exe", "name=\"invoice_fdp.exe\"", "filename=\"invoice_fdp.exe\""},
      {"\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
       "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xC3\xBC.pdf",
       0, "___________\xC3\xBC.pdf", "name=\"=?UTF-8?B?X19fX19fX19fX1/DvC5wZGY=?=\"",
       "filename*=UTF-8''___________%C3%BC.pdf"},
  };
  const auto table = Table({{"PDF", "application/pdf"}});
  const bool munpack = std::system("command -v munpack > /dev/null 2>&1") == 0;
  std::vector<std::string> parts;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    std::string announced = AfterRule(ValidUtf8(c.host_name), c.mode);
    std::string header = BuildPartHeader("LISTED.PDF", announced, table);
    EXPECT_EQ(header, "--Next_Part_KORVAXI\r\nContent-Type: application/pdf; " + c.name_param +
                          "\r\nContent-Transfer-Encoding: base64\r\n"
                          "Content-Disposition: attachment; " +
                          c.filename_param + "\r\n");
    const std::string payload = PayloadOf(parts.size());
    parts.push_back(header + "\r\n" + Base64Of(payload) + "\r\n\r\n");
    expected.push_back(Hex(c.told) + " " + Hex(c.told) + " " + Hex(c.told) + " application/pdf " +
                       Hex(payload) + (munpack ? " munpack" : " absent"));
  }
  EXPECT_EQ(ReadBack(parts), expected);
}

}  // namespace
}  // namespace korvaxi
