#include "text/text_helpers.h"

#include <array>
#include <charconv>

#include "text/ascii.h"

namespace korvaxi {
namespace {

constexpr std::array<std::uint8_t, 256> MakeUpcaseTable() {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    table[i] = static_cast<std::uint8_t>(UpperAscii(static_cast<char>(i)));
  }
  table[0x81] = 0x9A;  // ü -> Ü
  table[0x84] = 0x8E;  // ä -> Ä
  table[0x94] = 0x99;  // ö -> Ö
  return table;
}

constexpr std::array<std::uint8_t, 256> kUpcase = MakeUpcaseTable();

// The number conversion: blanks, optional sign, then "$" and hex digits or decimal digits up
// to the end. Returns 0 on success, else the 1-based position of the first unusable character.
std::size_t ConvertNumber(std::string_view text, std::int32_t& value) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  bool hex = pos < text.size() && text[pos] == '$';
  if (hex) ++pos;
  if (pos >= text.size()) return text.size() + 1;
  // At most 9 characters come here, so the digits always fit.
  std::uint32_t result = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data() + pos, end, result, hex ? 16 : 10);
  if (stop != end || error != std::errc()) return static_cast<std::size_t>(stop - text.data()) + 1;
  value = static_cast<std::int32_t>(negative ? 0u - result : result);
  return 0;
}

}  // namespace

const std::array<std::uint8_t, 256> UpcaseTable = kUpcase;

std::int32_t ParseNumber(std::string_view text) {
  std::string copy(text.size() > 9 ? text.substr(text.size() - 9) : text);
  for (;;) {
    std::int32_t value = 0;
    std::size_t failure = ConvertNumber(copy, value);
    if (failure == 0) return value;
    // "1a2" fails at 2 and is retried as "12"; "12a" fails at its last character and gives 0, as
    // does "12" with a trailing blank. Each retry is one character shorter, so the loop ends.
    if (copy.size() >= 2 && failure < copy.size()) {
      copy.erase(failure - 1, 1);
      continue;
    }
    return 0;
  }
}

std::string UpperText(std::string_view text) {
  std::string result(text);
  for (char& ch : result) ch = static_cast<char>(kUpcase[static_cast<std::uint8_t>(ch)]);
  return result;
}

std::string NumberText(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

std::string FillText(std::uint8_t ch, std::size_t count) {
  return std::string(count, static_cast<char>(ch));
}

}  // namespace korvaxi
