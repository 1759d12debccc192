#include "platform/terminal/glyph_map.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "text/cp437.h"

namespace korvaxi::platform {
namespace {

// Stand-ins for 00h..1Fh (the PC's symbols) and 7Fh..FFh; ASCII stands for itself.
constexpr char kLowStandIns[33] = " oo*****#o#oodd*><|!PS_|^v><L-^v";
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
  iconv(to, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) return 0;
  if (out - out_bytes != 1) return 0;  // a multibyte set: its glyphs may take two cells
  auto byte = static_cast<unsigned char>(out_bytes[0]);
  return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0) ? 0 : out_bytes[0];
}

std::string Normalised(std::string_view codeset) {
  std::string out;
  for (char ch : codeset) {
    if (ch == '-' || ch == '_') continue;
    out += ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return out;
}

}  // namespace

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
    for (int ch = 0x20; ch < 0x7F; ++ch) native_[ch] = static_cast<char>(ch);
  }
  if (enter_acs_.empty() || exit_acs_.empty()) return;
  for (int ch = 0x80; ch < 0x100; ++ch) {
    char wanted = LineDrawingOf(static_cast<std::uint8_t>(ch));
    if (wanted == 0) continue;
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
    if (!in_line_drawing) out += enter_acs_;
    in_line_drawing = true;
    out += acs_[ch];
    return;
  }
  EndCells(out, in_line_drawing);
  out += native_[ch] != 0 ? native_[ch] : AsciiStandIn(ch);
}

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
