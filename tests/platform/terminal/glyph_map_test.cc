#include "platform/terminal/glyph_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/cp437.h"

namespace korvaxi::platform {
namespace {

// Pairs of a vt100 line-drawing letter and the byte this terminal wants for it, here the same one.
constexpr const char* kXtermAcsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
// The acsc of a terminal whose line drawing uses other bytes than vt100's.
constexpr const char* kOtherAcsc = "q\x01x\x02l\x03";

// The flag is carried from cell to cell, so a switch is written only where the set changes: DA C4
// C4 gives one "[" for three cells. EndCells closes a run still open at the end, as in "[qj]".
std::string Cells(const GlyphMap& glyphs, const std::string& cp437) {
  std::string out;
  bool in_line_drawing = false;
  for (char ch : cp437) glyphs.AppendCell(out, static_cast<std::uint8_t>(ch), in_line_drawing);
  glyphs.EndCells(out, in_line_drawing);
  return out;
}

// The selector's key help, a frame corner and line, a name with an umlaut, the busy box's
// progress track and shadow.
TEST(GlyphMapTest, EachCharacterSetShowsTheScreenReadably) {
  const std::string help = "\x19\x18 + \x11\xC4\xD9";
  struct Case {
    const char* codeset;
    const char* acsc;
    std::string cells, expected;
  };
  // A cell must stay one column wide, so in ASCII 81h becomes "u" and not "ue". kOtherAcsc has no
  // entry for k, so the corner BFh falls back to "+" outside the brackets.
  const Case cases[] = {
      {"UTF-8", kXtermAcsc, help,
       "\xE2\x86\x93\xE2\x86\x91 + \xE2\x97\x84\xE2\x94\x80\xE2\x94\x98"},
      {"ANSI_X3.4-1968", kXtermAcsc, help, "v^ + <[qj]"},
      {"ANSI_X3.4-1968", "", help, "v^ + <-+"},  // no line drawing: ASCII throughout
      {"ANSI_X3.4-1968", kOtherAcsc, "\xDA\xC4\xC4\xBF", "[\x03\x01\x01]+"},
      {"ISO-8859-1", kXtermAcsc, "\xDA\xC4 \x81\xE1 \xCD\xBA", "[lq] \xFC\xDF [qx]"},
      {"ANSI_X3.4-1968", kXtermAcsc, "\xB2\xB2\xB0\xB1\xDB\x1E\x1F\xFE\x81\xE1", "##.[a]#^v?us"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " " + c.acsc);
    GlyphMap glyphs(c.codeset, c.acsc, "[", "]");
    EXPECT_EQ(Cells(glyphs, c.cells), c.expected);
  }
}

TEST(GlyphMapTest, ConsoleTextInTheLocalesCharacterSet) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
  // would be read as part of E1.
  const std::string line =
      "Bin\x84rnachricht: Gr\x81\xE1"
      "e \x10 ok\r\n";
  EXPECT_EQ(GlyphMap().ConsoleText(line),
            "Bin\xC3\xA4rnachricht: Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x96\xBA ok\r\n");
  EXPECT_EQ(GlyphMap("ISO-8859-1", "", "", "").ConsoleText(line),
            "Bin\xE4rnachricht: Gr\xFC\xDF"
            "e > ok\r\n");
  // Console text has no cell grid to keep, so a letter may grow to two: 84h gives "ae", E1h "ss".
  EXPECT_EQ(GlyphMap("ANSI_X3.4-1968", kXtermAcsc, "[", "]").ConsoleText(line),
            "Binaernachricht: Gruesse > ok\r\n");
}

// What a terminal in the locale's character set sends for a typed letter past ASCII.
TEST(GlyphMapTest, TypedBytesOfAnEightBitSet) {
  // The index is the typed byte less 80h, the value its code page 437 code or -1.
  std::array<int, 128> characters{};
  EXPECT_FALSE(GlyphMap().EightBitCharacters(characters));
  EXPECT_FALSE(GlyphMap("ANSI_X3.4-1968", kXtermAcsc, "[", "]").EightBitCharacters(characters));
  ASSERT_TRUE(GlyphMap("ISO-8859-1", kXtermAcsc, "[", "]").EightBitCharacters(characters));
  EXPECT_EQ(characters[0xE4 - 0x80], 0x84);  // ä
  EXPECT_EQ(characters[0xDF - 0x80], 0xE1);  // ß
  EXPECT_EQ(characters[0xA4 - 0x80], -1);    // ¤, which code page 437 lacks
}

TEST(GlyphMapTest, LocaleCodesetFollowsTheVariablesInTheirOrder) {
  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},  // no locale: POSIX
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "xx_YY.UTF-8", true},  // not installed: what its name says
      {nullptr, nullptr, "xx_YY.ISO-8859-1", false},
      {"C", nullptr, "C.UTF-8", false},  // LC_ALL first
      {"", "C.UTF-8", "C", true},        // an empty one does not count
  };
  // Copied as strings, since setenv may invalidate what getenv returned; nullopt keeps an unset
  // variable apart from an empty one.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  auto set = [](const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
                 << (c.lang ? c.lang : "-"));
    set("LC_ALL", c.lc_all);
    set("LC_CTYPE", c.lc_ctype);
    set("LANG", c.lang);
    EXPECT_EQ(IsUtf8Codeset(LocaleCodeset()), c.utf8) << LocaleCodeset();
  }
  set("LC_ALL", nullptr);
  set("LC_CTYPE", nullptr);
  set("LANG", "xx_YY.ISO-8859-1@euro");
  // The name ends before the "@" modifier.
  EXPECT_EQ(LocaleCodeset(), "ISO-8859-1");
  for (auto& [name, value] : saved) set(name, value ? value->c_str() : nullptr);
}

// A name's cells written as text: a code page 437 character as it shows in UTF-8, a cell
// with `text` as [its characters], the right half of a wide one as >.
std::string Described(const std::vector<Cell>& cells) {
  std::string out;
  for (const Cell& cell : cells) {
    if (cell.text[0] == kRightHalf) {
      out += '>';
    } else if (cell.text[0] == 0) {
      AppendUtf8(out, Cp437ToUnicode(cell.ch));
    } else {
      out += cell.wide ? "[[" : "[";
      for (char32_t ch : cell.text) {
        if (ch != 0) AppendUtf8(out, ch);
      }
      out += ']';
      // Shown elsewhere: the letter the marks are on, or the stand-in.
      int letter = UnicodeToCp437(cell.text[0]);
      EXPECT_EQ(cell.ch, letter >= 0x20 ? letter : kStandIn) << out;
    }
  }
  return out;
}

TEST(GlyphMapTest, NameCellsShowEveryCharacterOrAStandIn) {
  struct Case {
    const char* name;
    const char* cells;
  };
  const Case cases[] = {
      {"notizen.txt", "notizen.txt"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e.txt",
       "Grüße.txt"},  // code page 437 holds them
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "[[日]>[[本]>.txt"},
      {"a?b*c:d<e>f|g\"h\\i.txt", "a?b*c:d<e>f|g\"h\\i.txt"},  // DOS lacks them, not the screen
      {"Cafe\xCC\x81.txt", "Café.txt"},                        // e and a mark: code page 437's é
      {"x\xCC\x81\xCC\xA3", "[x\xCC\x81\xCC\xA3]"},            // the marks with their letter
      {"\xE6\x97\xA5\xCC\x81", "[[日\xCC\x81]>"},
      {"\xD0\x96\xD1\x83\xD0\xBA", "[Ж][у][к]"},
      {"\xCC\x81x", "■x"},                       // a mark without a letter
      {"a\tb\x1b[1m\x7f\xC2\x85", "a■b■[1m■■"},  // control characters
      {"invoice\xE2\x80\xAE"
       "fdp.exe",
       "invoice■fdp.exe"},  // a bidi control
      {"a\xE2\x80\x8B"
       "b\xE2\x80\x8D"
       "c\xEF\xBB\xBF",
       "a■b■c■"},         // zero width
      {"\xCD\xB8", "■"},  // unassigned
      {"Gr\xF6\xDF"
       "e.txt",
       "Gr[\xEF\xBF\xBD][\xEF\xBF\xBD]e.txt"},  // Latin-1 bytes
      {"\xE2\x96\xA0", "■"},                    // code page 437's own ■
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Described(NameCells(c.name)), c.cells);
  }
}

}  // namespace
}  // namespace korvaxi::platform
