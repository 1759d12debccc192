#include "platform/terminal/glyph_map.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <cstdlib>

#include "text/cp437.h"
#include "text/utf8_text.h"

namespace korvaxi::platform {
namespace {

// Stand-ins for 00h..1Fh (the PC's symbols) and 7Fh..FFh; ASCII stands for itself.
constexpr char kLowStandIns[33] = " oo*****#o#oodd*><|!PS_|^v><L-^v";
// Indexed by the byte less 7Fh: B3h gives index 52, a |.
constexpr char kHighStandIns[130] =
    "^"                  // 7F house
    "CueaaaaceeeiiiAA"   // 80..8F
    "EaAooouuyOUcLYPf"   // 90..9F
    "aiounNao?--//!<>"   // A0..AF
    ".:#|++++++|+++++"   // B0..BF, B0 B1 B2 the shades
    "++++-++++++++=++"   // C0..CF
    "+++++++++++#####"   // D0..DF
    "asGpSsutFOOd8fen"   // E0..EF
    "=+><()/~o..vn2? ";  // F0..FF
static_assert(sizeof kLowStandIns == 33 && sizeof kHighStandIns == 130);

// The line-drawing character (vt100's set, as acsc names it) of a frame character.
char LineDrawingOf(std::uint8_t ch) {
  switch (ch) {
    case 0xC4:
    case 0xCD:
      return 'q';  // ─ ═
    case 0xB3:
    case 0xBA:
      return 'x';  // │ ║
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return 'l';  // ┌
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7:
      return 'k';  // ┐
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3:
      return 'm';  // └
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD:
      return 'j';  // ┘
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7:
      return 't';  // ├
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6:
      return 'u';  // ┤
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return 'w';  // ┬
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return 'v';  // ┴
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7:
      return 'n';  // ┼
    case 0xB1:
      return 'a';  // ▒, the boxes' shadow
    case 0xDB:
      // The digit 0 (30h), not the null that means no equivalent.
      return '0';  // █
    default:
      return 0;
  }
}

// The byte of Unicode character `ch` in the 8-bit character set `to`, 0 when it has none.
char NativeByte(iconv_t to, char32_t ch) {
  std::string utf8;
  AppendUtf8(utf8, ch);
  char* in = utf8.data();
  std::size_t in_left = utf8.size();
  char out_bytes[8];
  char* out = out_bytes;
  std::size_t out_left = sizeof out_bytes;
  // Puts the converter back in its starting state, as one descriptor serves every character and
  // the last conversion may have failed.
  iconv(to, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) return 0;
  if (out - out_bytes != 1) return 0;  // a multibyte set: its glyphs may take two cells
  auto byte = static_cast<unsigned char>(out_bytes[0]);
  // Bytes that a terminal may take as controls (00h..1Fh, 7Fh, 80h..9Fh) count as none.
  return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0) ? 0 : out_bytes[0];
}

// Drops hyphens and underscores and raises ASCII letters, so that utf-8 and UTF8 compare equal.
std::string Normalised(std::string_view codeset) {
  std::string out;
  for (char ch : codeset) {
    if (ch == '-' || ch == '_') continue;
    out += ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return out;
}

// The letters of code page 437 that a letter and one combining mark make.
struct Composed {
  char32_t letter, mark;
  std::uint8_t byte;
};
constexpr Composed kComposed[] = {
    {U'C', 0x0327, 0x80}, {U'u', 0x0308, 0x81}, {U'e', 0x0301, 0x82}, {U'a', 0x0302, 0x83},
    {U'a', 0x0308, 0x84}, {U'a', 0x0300, 0x85}, {U'a', 0x030A, 0x86}, {U'c', 0x0327, 0x87},
    {U'e', 0x0302, 0x88}, {U'e', 0x0308, 0x89}, {U'e', 0x0300, 0x8A}, {U'i', 0x0308, 0x8B},
    {U'i', 0x0302, 0x8C}, {U'i', 0x0300, 0x8D}, {U'A', 0x0308, 0x8E}, {U'A', 0x030A, 0x8F},
    {U'E', 0x0301, 0x90}, {U'o', 0x0302, 0x93}, {U'o', 0x0308, 0x94}, {U'o', 0x0300, 0x95},
    {U'u', 0x0302, 0x96}, {U'u', 0x0300, 0x97}, {U'y', 0x0308, 0x98}, {U'O', 0x0308, 0x99},
    {U'U', 0x0308, 0x9A}, {U'a', 0x0301, 0xA0}, {U'i', 0x0301, 0xA1}, {U'o', 0x0301, 0xA2},
    {U'u', 0x0301, 0xA3}, {U'n', 0x0303, 0xA4}, {U'N', 0x0303, 0xA5},
};

// How a character that code page 437 lacks takes a terminal's cells, by the tables of
// Unicode's own locale (whatever the user's is): 1 or 2 columns, 0 for a combining mark,
// -1 for none (or when that locale is missing).
int Columns(char32_t ch) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) return -1;
  static const wctype_t combining = wctype_l("combining", utf8);
  locale_t before = uselocale(utf8);
  auto wide = static_cast<wchar_t>(ch);
  int columns = wcwidth(wide);
  if (columns == 0 &&
      (combining == 0 || iswctype_l(static_cast<wint_t>(wide), combining, utf8) == 0)) {
    columns = -1;  // of no width but no mark: a format character, such as a joiner
  }
  uselocale(before);
  return columns;
}

// `mark` with the character of `cell`: the letter of code page 437 they make, or one more
// mark of its `text` (past three, dropped).
void AddMark(Cell& cell, char32_t mark) {
  if (cell.text[0] == 0) {
    for (const Composed& one : kComposed) {
      if (one.mark == mark && static_cast<int>(one.letter) == cell.ch) {
        cell.ch = one.byte;
        return;
      }
    }
    cell.text[0] = Cp437ToUnicode(cell.ch);
  }
  for (std::size_t i = 1; i < cell.text.size(); ++i) {
    if (cell.text[i] == 0) {
      cell.text[i] = mark;
      return;
    }
  }
}

// One character of a name appended to `cells`; `last` is the cell of the character before
// it that a mark may join, -1 for none.
void AppendNameCharacter(std::vector<Cell>& cells, char32_t ch, int& last) {
  int byte = UnicodeToCp437(ch);
  int columns = IsControlCharacter(ch) || IsBidiControl(ch) ? -1 : Columns(ch);
  Cell cell;
  if (byte >= 0x20 && byte != 0x7F) {
    cell.ch = static_cast<std::uint8_t>(byte);
  } else if (columns == 0 && last >= 0) {
    AddMark(cells[static_cast<std::size_t>(last)], ch);
    return;
  } else if (columns == 1 || columns == 2) {
    cell.ch = kStandIn;
    cell.wide = columns == 2;
    cell.text[0] = ch;
  } else {
    cells.push_back(Cell{kStandIn});
    last = -1;
    return;
  }
  last = static_cast<int>(cells.size());
  cells.push_back(cell);
  if (cell.wide) cells.push_back(Cell{' ', 0x07, false, {kRightHalf}});
}

}  // namespace

std::vector<Cell> NameCells(std::string_view host_name) {
  std::vector<Cell> cells;
  int last = -1;
  for (std::size_t pos = 0; pos < host_name.size();) {
    Utf8Char one = DecodeUtf8(host_name.substr(pos));
    if (one.length == 0) {  // no UTF-8: the replacement character
      last = static_cast<int>(cells.size());
      cells.push_back(Cell{kStandIn, 0x07, false, {U'\uFFFD'}});
      ++pos;
      continue;
    }
    AppendNameCharacter(cells, one.code, last);
    pos += one.length;
  }
  return cells;
}

char AsciiStandIn(std::uint8_t ch) {
  if (ch < 0x20) return kLowStandIns[ch];
  if (ch < 0x7F) return static_cast<char>(ch);
  return kHighStandIns[ch - 0x7F];
}

bool IsUtf8Codeset(std::string_view codeset) { return Normalised(codeset) == "UTF8"; }

std::string LocaleCodeset() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != 0) {
      name = value;
      break;
    }
  }
  if (name == nullptr) return "ANSI_X3.4-1968";
  if (locale_t locale = newlocale(LC_CTYPE_MASK, name, nullptr)) {
    // Copied before freelocale, which may end the life of the string returned.
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
  }
  // Not installed: what its name says ("de_DE.ISO-8859-1@euro"), as the terminal that
  // was set up for it expects.
  std::string_view text(name);
  std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return "ANSI_X3.4-1968";
  text.remove_prefix(dot + 1);
  // The example above yields ISO-8859-1; without an @ the find gives npos and the rest is kept
  // whole.
  return std::string(text.substr(0, text.find('@')));
}

GlyphMap::GlyphMap(std::string_view codeset, std::string_view acsc, std::string enter_acs,
                   std::string exit_acs)
    : utf8_(IsUtf8Codeset(codeset)),
      enter_acs_(std::move(enter_acs)),
      exit_acs_(std::move(exit_acs)) {
  if (utf8_) return;
  std::string name(codeset);
  iconv_t to = iconv_open(name.c_str(), "UTF-8");
  if (to != reinterpret_cast<iconv_t>(-1)) {
    for (int ch = 0x20; ch < 0x100; ++ch) {
      native_[ch] = NativeByte(to, Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
    }
    iconv_close(to);
  } else {
    // A character set that iconv does not know is treated as ASCII.
    for (int ch = 0x20; ch < 0x7F; ++ch) native_[ch] = static_cast<char>(ch);
  }
  // Without both switches the terminal could not enter the set and get back out, so acs_ stays
  // empty.
  if (enter_acs_.empty() || exit_acs_.empty()) return;
  for (int ch = 0x80; ch < 0x100; ++ch) {
    char wanted = LineDrawingOf(static_cast<std::uint8_t>(ch));
    if (wanted == 0) continue;
    // acsc holds pairs, the vt100 name and then the terminal's own character; an odd last one is
    // ignored, and the last pair of a repeated name wins.
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
      if (acsc[i] == wanted) acs_[ch] = acsc[i + 1];
    }
  }
}

void GlyphMap::AppendCell(std::string& out, std::uint8_t ch, bool& in_line_drawing) const {
  if (utf8_) {
    AppendUtf8(out, Cp437ToUnicode(ch));
    return;
  }
  if (native_[ch] == 0 && acs_[ch] != 0) {
    // The switch is sent only at the start of a run of line-drawing cells.
    if (!in_line_drawing) out += enter_acs_;
    in_line_drawing = true;
    out += acs_[ch];
    return;
  }
  EndCells(out, in_line_drawing);
  out += native_[ch] != 0 ? native_[ch] : AsciiStandIn(ch);
}

// Needed after the last cell too, or the text that follows would be drawn as lines.
void GlyphMap::EndCells(std::string& out, bool& in_line_drawing) const {
  if (in_line_drawing) out += exit_acs_;
  in_line_drawing = false;
}

bool GlyphMap::EightBitCharacters(std::array<int, 128>& characters) const {
  characters.fill(-1);
  bool any = false;
  if (utf8_) return false;
  for (int ch = 0x80; ch < 0x100; ++ch) {
    auto byte = static_cast<unsigned char>(native_[ch]);
    if (byte >= 0x80) {
      // The native table read backwards; should two characters share a byte, the higher one stays.
      characters[byte - 0x80] = ch;
      any = true;
    }
  }
  return any;
}

std::string GlyphMap::ConsoleText(std::string_view cp437) const {
  if (utf8_) return Cp437TextToUtf8(cp437);
  std::string out;
  for (char byte : cp437) {
    auto ch = static_cast<std::uint8_t>(byte);
    if (ch == '\r' || ch == '\n' || ch == '\t') {
      out += byte;
    } else if (native_[ch] != 0) {
      out += native_[ch];
    } else if (std::string_view letters = GermanSpelling(ch); !letters.empty()) {
      out += letters;
    } else {
      out += AsciiStandIn(ch);
    }
  }
  return out;
}

}  // namespace korvaxi::platform
