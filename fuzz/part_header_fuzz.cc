// Attachment names as the recipient is told them: whatever bytes a host name holds, the part
// header is four lines of printable ASCII, a plain name stands as it is, and both encoded
// forms of any other name decode to exactly the name as valid UTF-8 with every control
// character and every control of the bidirectional order shown as "_".
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "encode/part_header.h"
#include "text/utf8_text.h"

namespace {

// Splits the header that BuildPartHeader makes for a fuzzed name into lines, then reads the name
// back out and compares it with a separately worked out expectation. ExpectedName supplies that
// text; the disposition line decides whether both parameters must hold it as it stands or be
// undone by DecodeWords and DecodePercent. A broken rule goes to Fail, which aborts, so the fuzzer
// reports the input. Code after a check relies on this, since it goes on to use the value just
// tested.
void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

std::string DecodeBase64(std::string_view text) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  // Bits not yet output wait at the low end. For "TWFu", T (19) and W (22) give 12 bits, 1238;
  // shifting right by 4 yields 77, "M", and 4 bits stay. Older bits pushed off the top were
  // already output.
  std::uint32_t bits = 0;
  int count = 0;
  for (char ch : text) {
    if (ch == '=') break;
    std::size_t value = kAlphabet.find(ch);
    if (value == std::string_view::npos) Fail("a character outside base64 in a word");
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if ((count += 6) >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

// The value of name="...": its encoded words, each decoded on its own.
std::string DecodeWords(std::string_view value) {
  std::string text;
  while (!value.empty()) {
    if (!value.starts_with("=?UTF-8?B?")) Fail("the name is not a row of encoded words");
    value.remove_prefix(10);
    std::size_t end = value.find("?=");
    if (end == std::string_view::npos) Fail("an encoded word without its end");
    std::string word = DecodeBase64(value.substr(0, end));
    // 45 bytes make 60 base64 characters; with the 12 of "=?UTF-8?B?" and "?=" a word is 72 long,
    // within the 75 that RFC 2047 allows.
    if (word.size() > 45) Fail("a word carries more than 45 bytes");
    if (korvaxi::ValidUtf8(word) != word) Fail("a word cuts a character");
    text += word;
    value.remove_prefix(end + 2);
    if (!value.empty()) {
      if (value[0] != ' ') Fail("words not joined by one space");
      value.remove_prefix(1);
    }
  }
  return text;
}

std::string DecodePercent(std::string_view value) {
  std::string bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      bytes += value[i];
      continue;
    }
    // Both digits must be there: "%4" has size 2 and fails at i = 0, "%41" has size 3 and passes.
    if (i + 2 >= value.size()) Fail("a cut %XX");
    bytes += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return bytes;
}

// What the recipient is to be told: the name as valid UTF-8, its controls as "_".
std::string ExpectedName(std::string_view bytes) {
  const std::string valid = korvaxi::ValidUtf8(bytes);
  std::string_view rest = valid;
  std::string name;
  while (!rest.empty()) {
    korvaxi::Utf8Char ch = korvaxi::DecodeUtf8(rest);
    // A length of 0 would remove nothing from rest, and the loop would not end.
    if (ch.length == 0) Fail("ValidUtf8 left a byte that begins no character");
    if (korvaxi::IsControlCharacter(ch.code) || korvaxi::IsBidiControl(ch.code)) {
      // One "_" stands for the whole character, however many bytes it took.
      name += '_';
    } else {
      name += rest.substr(0, ch.length);
    }
    rest.remove_prefix(ch.length);
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  std::string header = korvaxi::BuildPartHeader("LISTED.PDF", name, {{"PDF", "application/pdf"}});
  std::vector<std::string_view> lines;
  std::string_view rest = header;
  while (!rest.empty()) {
    std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) Fail("a header line without CR LF");
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  if (lines.size() != 4) Fail("not four header lines");
  // Where char is signed, bytes from 80h up are negative and fail the lower bound; where it is
  // unsigned, they fail the upper one.
  for (std::string_view line : lines)
    for (char ch : line)
      if (ch < 0x20 || ch > 0x7E) Fail("a byte outside printable ASCII in the header");
  const std::string text = ExpectedName(name);
  constexpr std::string_view kType = "Content-Type: application/pdf; name=\"";
  constexpr std::string_view kPlain = "Content-Disposition: attachment; filename=\"";
  constexpr std::string_view kExtended = "Content-Disposition: attachment; filename*=UTF-8''";
  if (!lines[1].starts_with(kType) || !lines[1].ends_with("\"")) Fail("the name parameter");
  std::string_view name_value = lines[1].substr(kType.size(), lines[1].size() - kType.size() - 1);
  if (lines[3].starts_with(kPlain)) {
    std::string_view file_value = lines[3].substr(kPlain.size());
    // file_value still carries its closing quote, which name_value has already lost.
    if (name_value != text || file_value != text + "\"") Fail("a plain name not as it is");
    for (char ch : text)
      if (ch == '"' || ch == '\\') Fail("a quote or backslash between quotes");
    // A mail reader could decode such a name into something else, so it has to take the encoded
    // form.
    if (text.find("=?") != std::string::npos) Fail("a plain name that reads as an encoded word");
  } else if (lines[3].starts_with(kExtended)) {
    std::string_view value = lines[3].substr(kExtended.size());
    // "%" passes here as the start of %XX; DecodePercent below checks that two characters follow
    // it.
    for (char ch : value)
      if (!std::isalnum(static_cast<unsigned char>(ch)) &&
          std::string_view("!#$&+-.^_`|~%").find(ch) == std::string_view::npos)
        Fail("a byte of the extended value that is neither an attribute character nor %XX");
    if (DecodePercent(value) != text) Fail("the extended value does not give back the name");
    if (DecodeWords(name_value) != text) Fail("the encoded words do not give back the name");
  } else {
    Fail("the disposition line");
  }
  return 0;
}
