#include "platform/terminal/terminfo_caps.h"

// <term.h> defines a macro for every capability name, so it stays in this file alone.
#include <curses.h>
#include <term.h>

#include <cstdio>

#include "platform/terminal/key_tables.h"

namespace korvaxi::platform {

struct TerminfoEntry {
  explicit TerminfoEntry(TERMINAL* entry) : term(entry) {}
  TerminfoEntry(const TerminfoEntry&) = delete;
  TerminfoEntry& operator=(const TerminfoEntry&) = delete;
  ~TerminfoEntry() { del_curterm(term); }
  TERMINAL* const term;
};

namespace {

// The entry's strings, its delays ("$<5>", "$<2*/>") handled by tputs as for a write to
// the terminal: padding characters where the entry and the line's speed ask for them,
// else nothing. Written as they stand, the delays would show as text.
thread_local std::string* padded_into = nullptr;

int AppendPadded(int ch) {
  padded_into->push_back(static_cast<char>(ch));
  return ch;
}

std::string Padded(TERMINAL* entry, const char* text) {
  std::string out;
  if (entry == nullptr) return text;
  TERMINAL* before = set_curterm(entry);
  padded_into = &out;
  tputs(text, 1, AppendPadded);
  padded_into = nullptr;
  set_curterm(before);
  return out;
}

std::string Cap(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// An output capability of the entry being read, ready to be written.
std::string Out(const char* name) { return Padded(cur_term, Cap(name).c_str()); }

// A capability with its parameters filled in, ready to be written to the terminal of `caps`.
std::string Param(const TerminalCaps& caps, const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return {};
  char* value = tiparm(cap.c_str(), a, b);
  return value != nullptr ? Padded(caps.entry ? caps.entry->term : nullptr, value) : std::string();
}

void AnsiDefaults(TerminalCaps& caps) {
  caps.enter_full_screen = "\x1b[?1049h";
  caps.leave_full_screen = "\x1b[?1049l";
  caps.hide_cursor = "\x1b[?25l";
  caps.show_cursor = "\x1b[?25h";
  caps.reset = "\x1b[0m";
  caps.bold = "\x1b[1m";
  caps.reverse = "\x1b[7m";
  caps.clear = "\x1b[H\x1b[2J";
  caps.colours = 8;
  for (int n = 0; n < 8; ++n) {
    caps.foreground[n] = "\x1b[3" + std::to_string(n) + "m";
    caps.background[n] = "\x1b[4" + std::to_string(n) + "m";
  }
  caps.moves.clear();
  for (int r = 0; r < kMoveRows; ++r) {
    for (int c = 0; c < kMoveColumns; ++c) {
      caps.moves.push_back("\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H");
    }
  }
}

void ReadKeyStrings(TerminalCaps& caps) {
  struct Named {
    const char* name;
    std::uint16_t code;
  };
  auto plain = [](SpecialKey key) { return SpecialKeyCode(key, 0); };
  const Named keys[] = {
      {"kcuu1", plain(SpecialKey::kUp)},
      {"kcud1", plain(SpecialKey::kDown)},
      {"kcub1", plain(SpecialKey::kLeft)},
      {"kcuf1", plain(SpecialKey::kRight)},
      {"khome", plain(SpecialKey::kHome)},
      {"kend", plain(SpecialKey::kEnd)},
      {"kpp", plain(SpecialKey::kPgUp)},
      {"knp", plain(SpecialKey::kPgDn)},
      {"kich1", plain(SpecialKey::kIns)},
      {"kdch1", plain(SpecialKey::kDel)},
      {"kcbt", kShiftTabCode},
      {"kent", kEnterCode},
      {"kbs", kBackspaceCode},
      {"kf1", plain(SpecialKey::kF1)},
      {"kf2", plain(SpecialKey::kF2)},
      {"kf3", plain(SpecialKey::kF3)},
      {"kf4", plain(SpecialKey::kF4)},
      {"kf5", plain(SpecialKey::kF5)},
      {"kf6", plain(SpecialKey::kF6)},
      {"kf7", plain(SpecialKey::kF7)},
      {"kf8", plain(SpecialKey::kF8)},
      {"kf9", plain(SpecialKey::kF9)},
      {"kf10", plain(SpecialKey::kF10)},
      {"kf11", plain(SpecialKey::kF11)},
      {"kf12", plain(SpecialKey::kF12)},
  };
  for (const Named& key : keys) {
    std::string bytes = Cap(key.name);
    if (!bytes.empty()) caps.keys.push_back({bytes, key.code});
  }
}

// SGR mouse reports and bracketed paste: the entry's own strings (XM, BE, BD) where it has
// them, else xterm's forms for a terminal whose entry knows a mouse (kmous), as the
// terminals that emulate xterm do.
void ReadMouseAndPaste(TerminalCaps& caps) {
  bool xterm_like = !Cap("kmous").empty();
  std::string mouse = Cap("XM");
  if (!mouse.empty()) {
    caps.mouse_on = Param(caps, mouse, 1);
    caps.mouse_off = Param(caps, mouse, 0);
  } else if (xterm_like) {
    caps.mouse_on = "\x1b[?1000h\x1b[?1006h";
    caps.mouse_off = "\x1b[?1006l\x1b[?1000l";
  }
  caps.paste_on = Out("BE");
  caps.paste_off = Out("BD");
  if ((caps.paste_on.empty() || caps.paste_off.empty()) && xterm_like) {
    caps.paste_on = "\x1b[?2004h";
    caps.paste_off = "\x1b[?2004l";
  }
}

void ReadCorner(TerminalCaps& caps) {
  caps.auto_margins = Flag("am");
  caps.wrap_waits = Flag("xenl");
  caps.margins_off = Out("rmam");
  caps.margins_on = Out("smam");
  caps.insert_on = Out("smir");
  caps.insert_off = Out("rmir");
  caps.insert_one = Param(caps, Cap("ich"), 1);
  if (caps.insert_one.empty()) caps.insert_one = Out("ich1");
  caps.after_insert = Out("ip");
}

// The entry's control strings; the ANSI defaults stay where it has none to give.
void ReadEntry(TerminalCaps& caps) {
  ReadKeyStrings(caps);
  // An entry without cursor addressing (such as "dumb") is driven in the ANSI forms
  // throughout, its video attributes included, so the selected row still shows; it has
  // no colours.
  std::string cup = Cap("cup");
  if (cup.empty()) {
    caps.colours = 0;
    return;
  }
  caps.addressable = true;

  caps.enter_full_screen = Out("smcup");
  caps.leave_full_screen = Out("rmcup");
  caps.keypad_on = Out("smkx");
  caps.keypad_off = Out("rmkx");
  caps.hide_cursor = Out("civis");
  caps.show_cursor = Out("cnorm");
  caps.reset = Out("sgr0");
  caps.bold = Out("bold");
  caps.reverse = Out("rev");
  std::string clear = Out("clear");
  if (!clear.empty()) caps.clear = clear;
  caps.colours = tigetnum(const_cast<char*>("colors"));
  std::string setaf = Cap("setaf"), setab = Cap("setab");
  if (setaf.empty() || setab.empty()) caps.colours = 0;
  for (int n = 0; n < 16; ++n) {
    caps.foreground[n] = n < caps.colours ? Param(caps, setaf, n) : std::string();
    caps.background[n] = n < caps.colours ? Param(caps, setab, n) : std::string();
  }
  for (int r = 0; r < kMoveRows; ++r) {
    for (int c = 0; c < kMoveColumns; ++c)
      caps.moves[r * kMoveColumns + c] = Param(caps, cup, r, c);
  }
  caps.scroll_region = Cap("csr");
  caps.scroll_up = Out("ind");
  caps.scroll_down = Out("ri");
  caps.scroll_up_by = Cap("indn");
  caps.scroll_down_by = Cap("rin");
  caps.delete_row = Out("dl1");
  caps.insert_row = Out("il1");
  caps.delete_rows = Cap("dl");
  caps.insert_rows = Cap("il");
  caps.to_column = Cap("hpa");
  caps.right_by = Cap("cuf");
  caps.left_one = Out("cub1");
  caps.to_row_start = Out("cr");
  caps.erase_cells = Cap("ech");
  caps.repeat_glyph = Cap("rep");
  caps.erase_keeps_background = tigetflag(const_cast<char*>("bce")) > 0;
  ReadCorner(caps);
  caps.line_drawing = Cap("acsc");
  caps.enter_line_drawing = Out("smacs");
  caps.exit_line_drawing = Out("rmacs");
  caps.enable_line_drawing = Out("enacs");
  ReadMouseAndPaste(caps);
}

// `count` times `one`, or `many` with the count where that is shorter.
std::string Repeated(const TerminalCaps& caps, const std::string& one, const std::string& many,
                     int count) {
  std::string out;
  if (!one.empty()) {
    for (int n = 0; n < count; ++n) out += one;
  }
  std::string at_once = Param(caps, many, count);
  if (!at_once.empty() && (out.empty() || at_once.size() < out.size())) return at_once;
  return out;
}

}  // namespace

std::string TerminalCaps::MoveInRow(int column, int from_column) const {
  std::string best = Param(*this, to_column, column);
  auto consider = [&best](std::string way) {
    if (!way.empty() && (best.empty() || way.size() < best.size())) best = std::move(way);
  };
  if (!to_row_start.empty() && column == 0) consider(to_row_start);
  // Without cuf (the Sun console) a CR alone would stay in the first column.
  if (std::string right = Param(*this, right_by, column); !to_row_start.empty() && !right.empty()) {
    consider(to_row_start + right);
  }
  if (column > from_column) consider(Param(*this, right_by, column - from_column));
  if (column < from_column && !left_one.empty() && from_column - column <= 4) {
    std::string back;
    for (int n = column; n < from_column; ++n) back += left_one;
    consider(back);
  }
  return best;
}

std::string TerminalCaps::EraseChars(int count) const { return Param(*this, erase_cells, count); }

std::string TerminalCaps::RepeatBlank(int count) const {
  return Param(*this, repeat_glyph, ' ', count);
}

std::string TerminalCaps::ScrollRows(int top, int bottom, int count, int screen_rows) const {
  int rows = count > 0 ? count : -count;
  std::string by_region;
  const std::string& one = count > 0 ? scroll_up : scroll_down;
  std::string shift = Repeated(*this, one, count > 0 ? scroll_up_by : scroll_down_by, rows);
  if (!scroll_region.empty() && !shift.empty()) {
    // The cursor at the region's edge that the rows leave by, and the whole screen
    // scrolling again afterwards.
    by_region = Param(*this, scroll_region, top, bottom) + Move(count > 0 ? bottom : top, 0) +
                shift + Param(*this, scroll_region, 0, screen_rows - 1);
  }
  std::string by_lines;
  std::string remove = Repeated(*this, delete_row, delete_rows, rows);
  std::string add = Repeated(*this, insert_row, insert_rows, rows);
  if (!remove.empty() && !add.empty()) {
    // Rows taken out where the region's rows leave and as many put in where new ones come,
    // so that the rows below the region end where they were.
    if (count > 0) {
      by_lines = Move(top, 0) + remove + Move(bottom - rows + 1, 0) + add;
    } else {
      by_lines = Move(bottom - rows + 1, 0) + remove + Move(top, 0) + add;
    }
  }
  if (by_region.empty() || (!by_lines.empty() && by_lines.size() < by_region.size())) {
    return by_lines;
  }
  return by_region;
}

TerminalCaps LoadTerminalCaps(int fd) {
  TerminalCaps caps;
  AnsiDefaults(caps);
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return caps;
  caps.known = true;
  caps.entry = std::make_shared<TerminfoEntry>(cur_term);
  ReadEntry(caps);
  set_curterm(nullptr);  // the entry is the caps' own now, current only inside tputs
  return caps;
}

}  // namespace korvaxi::platform
