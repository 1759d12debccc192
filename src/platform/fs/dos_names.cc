#include "platform/fs/dos_names.h"

#include <fnmatch.h>
#include <locale.h>

#include <array>
#include <map>
#include <set>

#include "text/ascii.h"
#include "text/cp437.h"
#include "text/short_text.h"
#include "text/text_helpers.h"
#include "text/utf8_text.h"

namespace korvaxi::platform {
namespace {

// Characters a DOS name never holds although code page 437 has them.
constexpr bool IsReservedInName(char32_t ch) {
  switch (ch) {
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return ch < 0x20 || ch == 0x7F;
  }
}

// The alias stem and extension of a name that is no valid 8.3 name.
void AliasParts(std::string_view name, std::string& stem, std::string& ext) {
  // Appends to `stem` and `ext`, so both must come in empty. The extension is cut to three
  // characters here, the stem later, when the length of the number is known: "archive.backup"
  // gives ARCHIVE and BAC.
  std::string folded = FoldName(name);
  std::size_t dot = folded.rfind('.');
  if (dot == 0) dot = std::string::npos;  // a leading dot starts no extension
  std::string_view base_part = std::string_view(folded).substr(0, dot);
  for (char ch : base_part)
    if (IsShortNameChar(static_cast<std::uint8_t>(ch))) stem += ch;
  if (stem.empty()) stem.push_back('_');
  if (dot != std::string::npos) {
    for (char ch : std::string_view(folded).substr(dot + 1))
      if (IsShortNameChar(static_cast<std::uint8_t>(ch)) && ext.size() < 3) ext += ch;
  }
}

// One pattern or name as the eleven places of a DOS directory entry.
std::string ElevenPlaces(std::string_view text, bool is_pattern) {
  // Eight places for the base and three for the extension, padded with blanks; what does not fit
  // is dropped. The pattern "A*.C" becomes A, seven question marks, C and two blanks.
  std::string places(11, ' ');
  if (!is_pattern && (text == "." || text == "..")) {
    places.replace(0, text.size(), text);
    return places;
  }
  std::size_t dot = text.rfind('.');
  std::string_view parts[2] = {text.substr(0, dot),
                               dot == std::string_view::npos ? "" : text.substr(dot + 1)};
  std::size_t widths[2] = {8, 3}, starts[2] = {0, 8};
  for (int p = 0; p < 2; ++p) {
    std::size_t at = 0;
    for (char ch : parts[p]) {
      if (at == widths[p]) break;
      if (is_pattern && ch == '*') {
        while (at < widths[p]) places[starts[p] + at++] = '?';
        break;
      }
      places[starts[p] + at++] = ch;
    }
  }
  return places;
}

// Whether `name` fits `pattern`, in which `*` stands for any run of bytes, `?` for any one
// byte, and every other byte for itself: fnmatch byte by byte (in the C locale), with `[`
// made literal and no escapes. Host names hold no NUL, so a pattern with one fits none.
bool Glob(std::string_view pattern, std::string_view name) {
  if (pattern.find('\0') != std::string_view::npos) return false;
  std::string wanted;
  for (char ch : pattern) {
    if (ch == '[') {
      wanted += "[[]";
    } else {
      wanted += ch;
    }
  }
  static const locale_t bytes = newlocale(LC_ALL_MASK, "C", nullptr);
  locale_t before = uselocale(bytes);
  bool fits = fnmatch(wanted.c_str(), std::string(name).c_str(), FNM_NOESCAPE) == 0;
  uselocale(before);
  return fits;
}

// The length of the plain ASCII start of `host_name`, which a DOS name carries as it is.
// Every name of a listing passes through it, so it looks each byte up in a table.
std::size_t PlainStart(std::string_view host_name) {
  static constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (char32_t byte = 0x20; byte < 0x7F; ++byte) plain[byte] = !IsReservedInName(byte);
    return plain;
  }();
  std::size_t plain = 0;
  while (plain < host_name.size() && kPlain[static_cast<std::uint8_t>(host_name[plain])]) ++plain;
  return plain;
}

}  // namespace

bool IsPlainHostName(std::string_view host_name) {
  return PlainStart(host_name) == host_name.size();
}

std::string HostNameToDos(std::string_view host_name) {
  // Plain ASCII, most names whole, goes through as it is.
  std::size_t plain = PlainStart(host_name);
  std::string out(host_name.substr(0, plain));
  for (std::size_t pos = plain; pos < host_name.size();) {
    Utf8Char ch = DecodeUtf8(host_name.substr(pos));
    if (ch.length == 0) {
      out += static_cast<char>(kStandIn);
      ++pos;
      continue;
    }
    pos += ch.length;
    int byte = IsReservedInName(ch.code) ? -1 : UnicodeToCp437(ch.code);
    if (byte < 0x20 || byte == 0x7F) byte = kStandIn;
    out += static_cast<char>(byte);
  }
  return out;
}

std::string DosNameToHost(std::string_view dos_name) {
  std::string out;
  for (char ch : dos_name) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
  return out;
}

std::string FoldName(std::string_view name) { return UpperText(name); }

bool IsValidShortName(std::string_view name) {
  if (name == "." || name == "..") return true;
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // A trailing dot, as in "NAME.", is no valid form.
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (std::string_view part : {base, ext})
    for (char ch : part)
      if (!IsShortNameChar(static_cast<std::uint8_t>(ch))) return false;
  return true;
}

std::vector<std::string> ShortForms(const std::vector<std::string_view>& dos_names) {
  std::vector<std::string> forms(dos_names.size());
  std::set<std::string> taken;
  for (std::size_t i = 0; i < dos_names.size(); ++i) {
    std::string folded = FoldName(dos_names[i]);
    if (IsValidShortName(folded) && taken.insert(folded).second) forms[i] = folded;
  }
  std::map<std::string, unsigned> next_number;  // per alias stem and extension: linear
  for (std::size_t i = 0; i < dos_names.size(); ++i) {
    if (!forms[i].empty()) continue;
    std::string stem, ext;
    AliasParts(dos_names[i], stem, ext);
    unsigned& number = next_number[stem.substr(0, 6) + '.' + ext];
    for (unsigned n = ++number;; n = ++number) {
      std::string tail(1, '~');
      tail += std::to_string(n);
      std::string alias = stem.substr(0, 8 - tail.size()) + tail;
      if (!ext.empty()) alias += "." + ext;
      if (taken.insert(alias).second) {
        forms[i] = alias;
        break;
      }
    }
  }
  return forms;
}

std::vector<std::string> ShortForms(const std::vector<std::string>& dos_names) {
  return ShortForms(std::vector<std::string_view>(dos_names.begin(), dos_names.end()));
}

bool MatchesShortPattern(std::string_view pattern, std::string_view name) {
  std::string want = FoldName(ElevenPlaces(pattern, true));
  std::string have = FoldName(ElevenPlaces(name, false));
  // A question mark also matches a blank, so "A?.TXT" finds A.TXT. A pattern without a dot wants a
  // blank extension, so "*" does not find A.TXT here, unlike in MatchesLongPattern.
  for (std::size_t i = 0; i < 11; ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

bool MatchesEveryName(std::string_view pattern) { return pattern == "*" || pattern == "*.*"; }

bool MatchesLongPattern(std::string_view pattern, std::string_view name) {
  if (MatchesEveryName(pattern)) return true;
  std::string want = FoldName(pattern), have = FoldName(name);
  if (Glob(want, have)) return true;
  // As on long-name drives, "NAME.*" also finds a NAME without any extension.
  return want.size() >= 2 && want.ends_with(".*") && have.find('.') == std::string::npos &&
         Glob(want.substr(0, want.size() - 2), have);
}

}  // namespace korvaxi::platform
