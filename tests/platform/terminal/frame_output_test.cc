// The bytes of frames, played into a terminal in memory: whatever shortcuts a terminal's
// entry allows (scrolling, erasing, repeating, relative moves), after every frame it shows
// the cells meant, glyph and colours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/frame_strings.h"
#include "platform/terminal/glyph_map.h"
#include "platform/terminal/terminal_render.h"
#include "platform/terminal/terminfo_caps.h"
#include "platform/terminal/visible_part.h"
#include "terminal_emulator.h"
#include "text/cp437.h"

namespace korvaxi::platform {
namespace {

TerminalCaps CapsFor(const char* term) {
  const char* saved = std::getenv("TERM");
  std::string saved_term = saved != nullptr ? saved : "";
  setenv("TERM", term, 1);
  int fd = open("/dev/null", O_WRONLY);
  TerminalCaps caps = LoadTerminalCaps(fd);
  close(fd);
  if (saved != nullptr) {
    setenv("TERM", saved_term.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
  return caps;
}

// A framed list like the file selector's: names of many lengths, a highlighted row, and
// marks in the first column where the list goes on above or below.
class ListScreen {
 public:
  static constexpr int kFirst = 2, kRows = 21;

  // `unicode`: some names begin with characters code page 437 lacks, double-width ones and
  // letters with combining marks among them.
  ListScreen(std::mt19937& rng, int names, bool unicode = false) {
    std::uniform_int_distribution<int> length(1, 60), letter('a', 'z');
    static const std::u32string kStarts[] = {U"\u65E5\u672C\u8A9E", U"e\u0301te\u0301",
                                             U"\u0416\u0443\u043A", U"\uD55C\uAD6D\u0301x",
                                             U"\uFFFD"};
    for (int n = 0; n < names; ++n) {
      std::string name = std::to_string(rng() % 200000) + " ...A ";
      for (int k = length(rng); k > 0; --k) name += static_cast<char>(letter(rng));
      names_.push_back(name);
      starts_.push_back(unicode && n % 3 == 0 ? kStarts[rng() % std::size(kStarts)] : U"");
    }
  }

  void Key(int key) {
    int last = static_cast<int>(names_.size()) - 1;
    int steps[] = {1, -1, kRows - 1, 1 - kRows, -last - 1, last + 1, 3};
    highlight_ = std::clamp(highlight_ + steps[key % 7], 0, std::max(last, 0));
    if (highlight_ < top_) top_ = highlight_;
    if (highlight_ >= top_ + kRows) top_ = highlight_ - kRows + 1;
  }

  void SetColours(std::uint8_t list, std::uint8_t highlight) {
    list_ = list;
    highlight_attr_ = highlight;
  }

  VideoMemory Draw() const {
    VideoMemory v;
    for (auto& cell : v.cells) cell = Cell{' ', list_};
    for (int c = 0; c < kScreenColumns; ++c) {
      v.At(c, 0).ch = v.At(c, 24).ch = 0xC4;
    }
    for (int r = 0; r < kScreenRows; ++r) v.At(0, r).ch = v.At(79, r).ch = 0xB3;
    v.At(0, 0).ch = 0xDA, v.At(79, 0).ch = 0xBF, v.At(0, 24).ch = 0xC0, v.At(79, 24).ch = 0xD9;
    Text(v, 1, 1, " Size          Attr Name", list_);
    for (int r = 0; r < kRows; ++r) {
      int entry = top_ + r;
      if (entry >= static_cast<int>(names_.size())) break;
      std::uint8_t attr = entry == highlight_ ? highlight_attr_ : list_;
      for (int c = 1; c < 79; ++c) v.At(c, kFirst + r).attr = attr;
      int column =
          UnicodeText(v, 3 + static_cast<int>(entry % 7), kFirst + r, starts_[entry], attr);
      Text(v, column, kFirst + r, names_[entry], attr);
    }
    if (top_ > 0) v.At(1, kFirst).ch = 0x1E;
    if (top_ + kRows < static_cast<int>(names_.size())) v.At(1, kFirst + kRows - 1).ch = 0x1F;
    Text(v, 2, 23, "Alt+[Letter] = Change drive    \x19\x18 = Choose file", list_);
    return v;
  }

  static void Text(VideoMemory& v, int column, int row, const std::string& text,
                   std::uint8_t attr) {
    for (char ch : text) {
      if (column >= 79) return;
      v.At(column++, row) = Cell{static_cast<std::uint8_t>(ch), attr};
    }
  }

 private:
  // Unicode characters as a name's cells hold them; the column after them.
  static int UnicodeText(VideoMemory& v, int column, int row, const std::u32string& text,
                         std::uint8_t attr) {
    for (char32_t ch : text) {
      bool wide = ch >= 0x1100 && ch != 0xFFFD;
      if (ch == 0x0301) {  // a combining mark, with the letter before it
        Cell& letter = v.At(column - 1, row);
        if (letter.text[0] == 0) letter.text[0] = Cp437ToUnicode(letter.ch);
        if (letter.text[0] == kRightHalf) continue;
        for (char32_t& slot : letter.text) {
          if (slot == 0) {
            slot = ch;
            break;
          }
        }
        continue;
      }
      if (column + (wide ? 2 : 1) > 79) break;
      if (ch < 0x80) {
        v.At(column++, row) = Cell{static_cast<std::uint8_t>(ch), attr};
        continue;
      }
      v.At(column++, row) = Cell{0xFE, attr, wide, {ch}};
      if (wide) v.At(column++, row) = Cell{' ', attr, false, {kRightHalf}};
    }
    return column;
  }

  std::vector<std::string> names_;
  std::vector<std::u32string> starts_;
  int top_ = 0, highlight_ = 0;
  std::uint8_t list_ = 0x1F, highlight_attr_ = 0x2E;
};

// A box over part of the screen, in any attribute, with any characters.
void Overlay(VideoMemory& v, std::mt19937& rng) {
  static constexpr std::uint8_t kAttrs[] = {0x70, 0x07, 0x8F, 0x4F, 0x1E, 0x0F, 0xF0, 0x00};
  int left = static_cast<int>(rng() % 60), top = static_cast<int>(rng() % 20);
  int width = 1 + static_cast<int>(rng() % (80 - left)), height = 1 + static_cast<int>(rng() % 6);
  std::uint8_t attr = kAttrs[rng() % std::size(kAttrs)];
  for (int r = top; r < std::min(top + height, kScreenRows); ++r) {
    for (int c = left; c < left + width; ++c) {
      std::uint8_t ch = rng() % 3 == 0 ? static_cast<std::uint8_t>(rng()) : ' ';
      v.At(c, r) = Cell{ch, rng() % 8 == 0 ? kAttrs[rng() % std::size(kAttrs)] : attr};
    }
  }
}

// How cell `column`, `row` must look on a terminal that shows Unicode: a name's character
// with its marks, across two cells where it is wide; half of one alone as its code page
// 437 character.
EmulatedCell Meant(const VideoMemory& v, int column, int row, ColourMode mode) {
  const Cell& cell = v.At(column, row);
  EmulatedCell meant{Cp437ToUnicode(cell.ch), StyleOf(cell.attr, mode)};
  auto pair_at = [&v, row](int c) {
    return c >= 0 && c + 1 < kScreenColumns && v.At(c, row).wide &&
           v.At(c + 1, row).text[0] == kRightHalf;
  };
  if (cell.text[0] == kRightHalf && pair_at(column - 1)) {
    meant.glyph = U' ';
    meant.right_half = true;
  } else if (cell.text[0] != 0 && cell.text[0] != kRightHalf && (!cell.wide || pair_at(column))) {
    meant.glyph = cell.text[0];
    for (std::size_t i = 1; i < cell.text.size() && cell.text[i] != 0; ++i) {
      meant.marks += cell.text[i];
    }
  }
  return meant;
}

struct Terminal {
  const char* term;
  ColourMode mode;
  const char* codeset = nullptr;  ///< the locale's character set; none: UTF-8
};

// Random sessions on the list: keys one at a time and several at once, boxes coming and
// going, colours changing, now and then the whole screen drawn again.
void PlaySession(const Terminal& t, int columns, int rows, unsigned seed) {
  SCOPED_TRACE(testing::Message() << t.term << " " << (t.codeset != nullptr ? t.codeset : "UTF-8")
                                  << " mode " << static_cast<int>(t.mode) << " " << columns << "x"
                                  << rows << " seed " << seed);
  TerminalCaps caps = CapsFor(t.term);
  RenderStrings strings = FrameStrings(caps, t.mode, rows);
  GlyphMap glyphs(t.codeset != nullptr ? t.codeset : "UTF-8", caps.line_drawing,
                  caps.enter_line_drawing, caps.exit_line_drawing);
  if (t.codeset != nullptr) {
    strings.glyphs = &glyphs;
    strings.hint = glyphs.ConsoleText(kTooSmallHintCp437);
  }
  bool utf8 = t.codeset == nullptr;
  // An entry driven in the ANSI forms ("dumb") is taken for a terminal that understands them.
  bool wrap_waits = caps.wrap_waits || !caps.auto_margins;
  TerminalEmulator terminal(columns, rows, caps.erase_keeps_background, utf8, wrap_waits);
  // A terminal that can neither switch its margins off nor insert keeps its bottom-right
  // cell as it was; every other cell must be right, none scrolled away.
  auto skipped = [&](int c, int r) {
    return strings.corner == CornerWrite::kLeave && c == columns - 1 && r == rows - 1;
  };
  terminal.Feed(caps.enable_line_drawing);
  std::mt19937 rng(seed);
  ListScreen list(rng, static_cast<int>(rng() % 120), t.codeset == nullptr);
  VideoMemory shown{};
  bool have_shown = false;
  Pen pen;
  std::vector<EmulatedCell> hint_row;
  int visible_columns = std::min(columns, kScreenColumns);
  int visible_rows = ShownRows(columns, rows);
  for (int frame = 0; frame < 150; ++frame) {
    int roll = static_cast<int>(rng() % 100);
    for (int keys = roll < 15 ? 1 + static_cast<int>(rng() % 20) : 1; keys > 0; --keys) {
      list.Key(static_cast<int>(rng() % 7));
    }
    if (roll >= 90 && roll < 95) {
      static constexpr std::uint8_t kSchemes[][2] = {{0x1F, 0x2E}, {0x70, 0x1E}, {0x07, 0x70}};
      const auto& scheme = kSchemes[rng() % 3];
      list.SetColours(scheme[0], scheme[1]);
    }
    VideoMemory next = list.Draw();
    if (roll >= 80 && roll < 90) Overlay(next, rng);
    bool redraw = !have_shown || roll == 99;
    if (redraw) pen = Pen{};
    terminal.Feed(RenderFrame(redraw ? nullptr : &shown, next, columns, rows, strings, &pen));
    shown = next;
    have_shown = true;
    ASSERT_TRUE(terminal.unknown.empty()) << terminal.unknown.front();
    // The same cells as the whole frame drawn on a cleared terminal.
    TerminalEmulator whole(columns, rows, caps.erase_keeps_background, utf8, wrap_waits);
    whole.Feed(caps.enable_line_drawing);
    whole.Feed(RenderFrame(nullptr, next, columns, rows, strings));
    for (int r = 0; r < visible_rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        if (skipped(c, r)) continue;
        ASSERT_TRUE(LooksAlike(terminal.At(c, r), whole.At(c, r)))
            << "frame " << frame << " cell " << c << "," << r << " unlike a whole redraw: U+"
            << std::hex << static_cast<int>(terminal.At(c, r).glyph) << " for U+"
            << static_cast<int>(whole.At(c, r).glyph);
      }
    }
    if (t.codeset != nullptr) continue;
    for (int r = 0; r < visible_rows; ++r) {
      for (int c = 0; c < visible_columns; ++c) {
        if (skipped(c, r)) continue;
        EmulatedCell meant = Meant(next, c, r, t.mode);
        meant.style.bold = meant.style.bold && !caps.bold.empty();  // the Sun console has none
        const EmulatedCell& seen = terminal.At(c, r);
        ASSERT_TRUE(LooksAlike(seen, meant))
            << "frame " << frame << " cell " << c << "," << r << ": U+" << std::hex
            << static_cast<int>(seen.glyph) << " for U+" << static_cast<int>(meant.glyph);
        // Not only alike: the very cell, the colours a blank has on record included.
        ASSERT_EQ(seen.style, meant.style) << "frame " << frame << " cell " << c << "," << r;
      }
      for (int c = visible_columns; c < columns; ++c) {
        ASSERT_TRUE(LooksAlike(terminal.At(c, r), EmulatedCell{}))
            << "frame " << frame << " cell " << c << "," << r << " past the screen";
      }
    }
    if (visible_rows < rows) {  // the hint, drawn with the whole screen, stays
      std::vector<EmulatedCell> row(&terminal.At(0, visible_rows),
                                    &terminal.At(0, visible_rows) + columns);
      if (redraw) hint_row = row;
      for (int c = 0; c < columns; ++c) {
        if (skipped(c, visible_rows)) continue;
        ASSERT_TRUE(LooksAlike(row[c], hint_row[c])) << "frame " << frame << " hint " << c;
      }
    }
  }
}

TEST(FrameOutputTest, EveryFrameShowsTheMeantCellsOnEachKindOfTerminal) {
  // With and without scroll regions, line insertion, erasing (keeping the background or
  // not), repeating, colours.
  const Terminal terminals[] = {
      {"xterm-256color", ColourMode::kSixteen},
      {"xterm", ColourMode::kEight},
      {"linux", ColourMode::kEight},
      {"screen", ColourMode::kEight},
      {"vt100", ColourMode::kMonochrome},
      {"xterm-256color", ColourMode::kMonochrome},
      {"ansi", ColourMode::kEight},
      {"vt220", ColourMode::kMonochrome},
      {"dumb", ColourMode::kMonochrome},
      // Automatic margins that wrap at once: the bottom-right cell inserted, or left.
      {"cygwin", ColourMode::kEight},
      {"cons25", ColourMode::kEight},
      {"sun", ColourMode::kMonochrome},
      {"pcansi", ColourMode::kEight},
      {"cons25", ColourMode::kEight, "ISO-8859-1"},
      // Locales that are not UTF-8: the frame lines from the terminal's line-drawing set.
      {"xterm-256color", ColourMode::kSixteen, "ANSI_X3.4-1968"},
      {"linux", ColourMode::kEight, "ISO-8859-1"},
      {"vt100", ColourMode::kMonochrome, "ANSI_X3.4-1968"},
  };
  struct Size {
    int columns, rows;
  };
  for (const Terminal& t : terminals) {
    for (Size size : {Size{80, 25}, Size{100, 30}, Size{70, 20}, Size{80, 24}}) {
      for (unsigned seed = 1; seed <= 3; ++seed) {
        PlaySession(t, size.columns, size.rows, seed);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The list moved by a row is scrolled on terminals that can, in far fewer bytes than
// drawing its rows again; the highlight moving a row sends little more than its two rows'
// text where blanks can be repeated.
TEST(FrameOutputTest, MovedRowsAreScrolledAndBlankRunsShortened) {
  std::mt19937 rng(7);
  ListScreen list(rng, 100);
  for (int k = 0; k < 30; ++k) list.Key(0);
  VideoMemory before = list.Draw();
  list.Key(0);
  VideoMemory scrolled = list.Draw();
  list.Key(1);
  VideoMemory moved = list.Draw();
  for (const char* term : {"xterm-256color", "linux", "screen", "vt100"}) {
    SCOPED_TRACE(term);
    TerminalCaps caps = CapsFor(term);
    RenderStrings strings = FrameStrings(caps, ColourMode::kEight, 25);
    RenderStrings plain = strings;
    plain.scroll = nullptr;
    plain.erase = nullptr;
    plain.repeat_blank = nullptr;
    std::size_t with = RenderFrame(&before, scrolled, 80, 25, strings).size();
    std::size_t without = RenderFrame(&before, scrolled, 80, 25, plain).size();
    EXPECT_LT(with * 3, without) << with << " against " << without;
    if (!caps.repeat_glyph.empty()) {
      with = RenderFrame(&scrolled, moved, 80, 25, strings).size();
      without = RenderFrame(&scrolled, moved, 80, 25, plain).size();
      EXPECT_LT(with, without);
    }
  }
}

TEST(FrameOutputTest, BackToBackAttributeSequencesAreJoined) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"\x1b[97m\x1b[44m", "\x1b[97;44m"},
      {"\x1b(B\x1b[m\x1b[1m\x1b[37m", "\x1b(B\x1b[0;1;37m"},
      {"\x1b[m\x0f\x1b[7m", "\x1b[m\x0f\x1b[7m"},
      {"\x1b[38;5;196m\x1b[48;5;21m", "\x1b[38;5;196;48;5;21m"},
      {"\x1b[3;4H\x1b[1m", "\x1b[3;4H\x1b[1m"},  // a move stays a move
      {"a\x1b[", "a\x1b["},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinedSgr(c.in), c.out);
}

}  // namespace
}  // namespace korvaxi::platform
