#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace korvaxi::platform {
namespace {

// Feeds `bytes` and then lets `wait_ms` pass; gives every key that came out.
std::vector<std::uint16_t> Decode(KeyDecoder& decoder, const std::string& bytes,
                                  int wait_ms = kEscapeWaitMs) {
  std::vector<std::uint16_t> keys;
  for (char byte : bytes) decoder.Add(static_cast<std::uint8_t>(byte));
  decoder.Timeout(wait_ms);
  while (auto input = decoder.TakeInput()) {
    if (!input->mouse && !input->paste) keys.push_back(input->key);
  }
  return keys;
}

// Makes failures show the codes in hex. A key takes four digits and a space, which with the
// closing zero fit buf; no keys give an empty string.
std::string Hex(const std::vector<std::uint16_t>& keys) {
  std::string text;
  char buf[8];
  for (auto key : keys) {
    std::snprintf(buf, sizeof buf, "%04X ", key);
    text += buf;
  }
  return text;
}

// In a key code the high byte is the scan code and the low byte the character: "q" is 10h and 71h.
// The low byte is 00h for Alt and function keys and E0h for cursor keys.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::uint16_t> keys;
};

TEST(KeyDecoderTest, TerminalInputToBiosCodes) {
  // In the xterm forms the number after the semicolon is the modifier: 2 Shift, 3 Alt, 5 Ctrl.
  // Shift leaves a cursor key's code as it is. F8h without its top bit is 78h, "x", so it means
  // Alt+x. The overlong E0 81 81 would come to 41h, "A", and must give no key.
  const Case cases[] = {
      {"letter", "q", {0x1071}},
      {"capital", "Q", {0x1051}},
      {"digit and symbols", "1!-/ ", {0x0231, 0x0221, 0x0C2D, 0x352F, 0x3920}},
      {"enter", "\r", {0x1C0D}},
      {"enter as LF", "\n", {0x1C0D}},
      {"tab", "\t", {0x0F09}},
      {"backspace DEL", "\x7f", {0x0E08}},
      {"backspace BS", "\x08", {0x0E08}},
      {"ctrl-c", "\x03", {0x2E03}},
      {"ctrl-z and ctrl-backslash", "\x1a\x1c", {0x2C1A, 0x2B1C}},
      {"lone esc", "\x1b", {0x011B}},
      {"two escs", "\x1b\x1b", {0x011B, 0x011B}},
      {"alt+a as esc prefix",
       "\x1b"
       "a",
       {0x1E00}},
      {"alt+Z as esc prefix", "\x1bZ", {0x2C00}},
      {"alt+1",
       "\x1b"
       "1",
       {0x7800}},
      {"alt+o settled", "\x1bO", {0x1800}},
      {"esc then [", "\x1b[", {0x011B, 0x1A5B}},
      {"esc then enter", "\x1b\r", {0x011B, 0x1C0D}},
      {"alt+x by meta bit", "\xf8", {0x2D00}},
      {"alt+a by meta bit, lone", "\xe1", {0x1E00}},
      {"alt+a by meta bit, then a letter", "\xe1z", {0x1E00, 0x2C7A}},
      {"umlaut a", "\xc3\xa4", {0x2884}},
      {"umlaut U and sharp s", "\xc3\x9c\xc3\x9f", {0x1A9A, 0x0CE1}},
      {"e acute, no key of its own", "\xc3\xa9", {0x0082}},
      {"box glyph typed", "\xe2\x94\x82", {0x00B3}},
      {"no code page 437 form",
       "\xe2\x82\xac"
       "a",
       {0x1E61}},
      {"overlong form",
       "\xe0\x81\x81"
       "a",
       {0x1E61}},
      {"up xterm", "\x1b[A", {0x48E0}},
      {"down vt100 application", "\x1bOB", {0x50E0}},
      {"right left", "\x1b[C\x1b[D", {0x4DE0, 0x4BE0}},
      {"home end xterm", "\x1b[H\x1b[F", {0x47E0, 0x4FE0}},
      {"home end application", "\x1bOH\x1bOF", {0x47E0, 0x4FE0}},
      {"home end vt220", "\x1b[1~\x1b[4~", {0x47E0, 0x4FE0}},
      {"home end rxvt", "\x1b[7~\x1b[8~", {0x47E0, 0x4FE0}},
      {"pgup pgdn", "\x1b[5~\x1b[6~", {0x49E0, 0x51E0}},
      {"ins del", "\x1b[2~\x1b[3~", {0x52E0, 0x53E0}},
      {"ctrl+up xterm", "\x1b[1;5A", {0x8DE0}},
      {"shift+down xterm", "\x1b[1;2B", {0x50E0}},
      {"alt+pgdn xterm", "\x1b[6;3~", {0xA100}},
      {"ctrl+pgup rxvt", "\x1b[5^", {0x84E0}},
      {"shift+up rxvt", "\x1b[a", {0x48E0}},
      {"ctrl+left rxvt", "\x1bOd", {0x73E0}},
      {"f1 f4 vt100", "\x1bOP\x1bOS", {0x3B00, 0x3E00}},
      {"f1 rxvt", "\x1b[11~", {0x3B00}},
      {"f5 f10 f12", "\x1b[15~\x1b[21~\x1b[24~", {0x3F00, 0x4400, 0x8600}},
      {"f2 f3 vt100", "\x1bOQ\x1bOR", {0x3C00, 0x3D00}},
      {"the other f keys vt220",
       "\x1b[12~\x1b[13~\x1b[14~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[23~",
       {0x3C00, 0x3D00, 0x3E00, 0x4000, 0x4100, 0x4200, 0x4300, 0x8500}},
      {"the numbers between the f keys dropped", "\x1b[9~\x1b[10~\x1b[16~\x1b[22~q", {0x1071}},
      {"f1 f5 linux", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
      {"shift+tab", "\x1b[Z", {0x0F00}},
      {"keypad enter and digit", "\x1bOM\x1bOq", {0x1C0D, 0x4F31}},
      {"unknown sequence dropped", "\x1b[99~x", {0x2D78}},
      {"focus report dropped", "\x1b[I\x1b[O", {}},
      {"private sequence dropped", "\x1b[?1;2cq", {0x1071}},
      {"broken sequence", "\x1b[1\x03", {0x2E03}},
      {"cut-off sequence settled", "\x1b[1;5", {}},
      {"endless sequence dropped", "\x1b[" + std::string(40, '1') + "~q", {0x1071}},
      {"keys in a row", "a\x1b[Bb", {0x1E61, 0x50E0, 0x3062}},
      // Pasted text is no key, a newline in it no Enter; what is typed after it counts.
      {"bracketed paste dropped", "\x1b[200~notiz\r\n\x1b[A\x1b[201~q", {0x1071}},
      {"paste end split over reads", "\x1b[200~a\x1b[20\x1b[201~\r", {0x1C0D}},
      // Mouse reports in every form are no keys (the SGR ones come as reports).
      {"sgr mouse report", "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<65;3;4Mq", {0x1071}},
      {"old-style mouse report", "\x1b[M`t&q", {0x1071}},
      {"old-style report past column 95", "\x1b[M \xff\xc3q", {0x1071}},
      {"urxvt mouse report", "\x1b[64;10;5Mq", {0x1071}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each case, so that an open paste or half a sequence cannot carry over into
    // the next.
    KeyDecoder decoder;
    EXPECT_EQ(Hex(Decode(decoder, c.bytes)), Hex(c.keys));
    // Holds for input that gave no key too: the cut-off "1;5" must not stay behind.
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(KeyDecoderTest, EscWaitsUpToItsTimeForTheRestOfASequence) {
  KeyDecoder decoder;
  // 10 ms is too short to tell the Esc key from the start of a sequence, so no key comes yet.
  EXPECT_EQ(Hex(Decode(decoder, "\x1b", 10)), "");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(Hex(Decode(decoder, "[A", 0)), "48E0 ");  // the rest came in time
  EXPECT_EQ(Hex(Decode(decoder, "\x1b", 49)), "");
  EXPECT_EQ(Hex(Decode(decoder, "", 50)), "011B ");
  EXPECT_EQ(Hex(Decode(decoder, "\xc3", 10)), "");  // half a UTF-8 character waits too
  // C3 B6 is ö, 94h in code page 437.
  EXPECT_EQ(Hex(Decode(decoder, "\xb6", 0)), "2794 ");
}

// A Latin-1 terminal sends ä as E4h: a typed letter there, Alt+D where bytes past ASCII
// carry the meta bit.
TEST(KeyDecoderTest, EightBitCharactersAreTypedLetters) {
  KeyDecoder meta;
  // E4h without its top bit is 64h, "d".
  EXPECT_EQ(Hex(Decode(meta, "\xe4")), "2000 ");
  std::array<int, 128> latin1;
  // A byte left at -1 stands for no character, so A4h yields no key below.
  latin1.fill(-1);
  latin1[0xE4 - 0x80] = 0x84;
  KeyDecoder decoder;
  decoder.SetEightBitCharacters(latin1);
  EXPECT_EQ(Hex(Decode(decoder, "\xe4\xa4q\x1b[A")), "2884 1071 48E0 ");
}

TEST(KeyDecoderTest, APasteWithoutItsEndMarkEndsWhenTheInputIsQuiet) {
  KeyDecoder decoder;
  EXPECT_EQ(Hex(Decode(decoder, "\x1b[200~text", 0)), "");
  EXPECT_TRUE(decoder.Pasting());
  // These waits add up to less than kPasteQuietMs, so the paste must still be open afterwards.
  for (int waited = 0; waited < kPasteQuietMs - kEscapeWaitMs; waited += kEscapeWaitMs) {
    EXPECT_EQ(Hex(Decode(decoder, "", kEscapeWaitMs)), "");
  }
  EXPECT_EQ(Hex(Decode(decoder, "\r", 0)), "");  // a byte of the paste: quiet anew
  // Counted from the Enter byte: before each step the quiet time is still short of kPasteQuietMs,
  // and the last step reaches it. If that byte did not restart the count, Pasting would turn false
  // too early.
  for (int waited = 0; waited < kPasteQuietMs; waited += kEscapeWaitMs) {
    EXPECT_TRUE(decoder.Pasting());
    Decode(decoder, "", kEscapeWaitMs);
  }
  EXPECT_FALSE(decoder.Pasting());
  EXPECT_EQ(Hex(Decode(decoder, "q", 0)), "1071 ");
}

// Every input as text: a key as its code, a paste as [its bytes].
std::string Inputs(KeyDecoder& decoder) {
  std::string text;
  while (auto input = decoder.TakeInput()) {
    if (input->paste) {
      text += "[" + *input->paste + "] ";
    } else if (!input->mouse) {
      text += Hex({input->key});
    }
  }
  return text;
}

TEST(KeyDecoderTest, APasteIsItsTextInOrderWithTheKeys) {
  KeyDecoder decoder;
  for (char byte : std::string("q\x1b[200~tele\x1b[Afon\r\n\x1b[201~x")) {
    decoder.Add(static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(Inputs(decoder), "1071 [tele\x1b[Afon\r\n] 2D78 ");
  Decode(decoder, "\x1b[200~text", 0);
  decoder.Timeout(kPasteQuietMs);  // no end mark: the paste ends when the input is quiet
  EXPECT_EQ(Inputs(decoder), "[text] ");
  std::string huge = "\x1b[200~" + std::string(kPasteLimit + 10, 'a') + "\x1b[201~";
  for (char byte : huge) decoder.Add(static_cast<std::uint8_t>(byte));
  std::optional<DecodedInput> paste = decoder.TakeInput();
  ASSERT_TRUE(paste && paste->paste);
  EXPECT_EQ(paste->paste->size(), kPasteLimit);
}

// What comes in the read of a paste's end mark went with the paste: pasted text that holds
// the end mark must not act as keys. A later read counts, and so does another paste.
TEST(KeyDecoderTest, KeysInTheReadOfAPastesEndGoWithIt) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string inputs;
  } const cases[] = {
      {"end mark inside the text", {"\x1b[200~telefon\x1b[201~\x1b[F\r"}, "[telefon] "},
      {"keys in the next read", {"\x1b[200~telefon\x1b[201~", "\x1b[F\r"}, "[telefon] 4FE0 1C0D "},
      {"keys before the paste", {"q\x1b[200~a\x1b[201~x", "x"}, "1071 [a] 2D78 "},
      {"a second paste", {"\x1b[200~a\x1b[201~\rq\x1b[200~b\x1b[201~q"}, "[a] [b] "},
      {"a second paste goes on", {"\x1b[200~a\x1b[201~\r\x1b[200~b", "c\x1b[201~"}, "[a] [bc] "},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    for (const std::string& read : c.reads) {
      decoder.AddRead(reinterpret_cast<const std::uint8_t*>(read.data()), read.size());
    }
    decoder.Timeout(kEscapeWaitMs);
    EXPECT_EQ(Inputs(decoder), c.inputs) << c.name;
  }
}

TEST(KeyDecoderTest, SgrMouseReportsInOrderWithKeys) {
  KeyDecoder decoder;
  // No Timeout is needed here, as each sequence is complete with its final byte.
  for (char byte : std::string("a\x1b[<0;10;5M\x1b[<66;1;25m\x1b[<1;2;3;4Mb\x1b[<0;0;1M")) {
    decoder.Add(static_cast<std::uint8_t>(byte));
  }
  auto input = decoder.TakeInput();
  ASSERT_TRUE(input && !input->mouse);
  EXPECT_EQ(input->key, 0x1E61);
  input = decoder.TakeInput();
  ASSERT_TRUE(input && input->mouse);
  // Button 0, pressed because the final byte is M, and the cell counted from 0: 10;5 becomes 9 and
  // 4. A final m gives false.
  EXPECT_EQ(*input->mouse, (MouseReport{0, true, 9, 4}));
  input = decoder.TakeInput();
  ASSERT_TRUE(input && input->mouse);
  EXPECT_EQ(*input->mouse, (MouseReport{66, false, 0, 24}));
  // Four numbers, or a cell numbered 0: no report of ours.
  input = decoder.TakeInput();
  ASSERT_TRUE(input && !input->mouse);
  EXPECT_EQ(input->key, 0x3062);
  EXPECT_FALSE(decoder.TakeInput());
}

// The numbers of a report: digits only, an empty one is 0, a huge one 10000.
TEST(KeyDecoderTest, MouseReportNumbers) {
  struct Case {
    const char* report;
    std::optional<MouseReport> mouse;
  };
  const Case cases[] = {
      {"\x1b[<0;10;5M", MouseReport{0, true, 9, 4}},
      {"\x1b[<;10;5M", MouseReport{0, true, 9, 4}},
      {"\x1b[<007;010;05m", MouseReport{7, false, 9, 4}},
      {"\x1b[<0;99999999999999999999;20000M", MouseReport{0, true, 9999, 9999}},
      {"\x1b[<0;;5M", std::nullopt},
      {"\x1b[<0;10M", std::nullopt},
      {"\x1b[<0;10;5;M", std::nullopt},
      {"\x1b[<0;1:0;5M", std::nullopt},
      {"\x1b[<0;?1;5M", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report + 1);
    KeyDecoder decoder;
    for (char byte : std::string(c.report) + "q") decoder.Add(static_cast<std::uint8_t>(byte));
    auto input = decoder.TakeInput();
    ASSERT_TRUE(input);
    if (c.mouse) {
      ASSERT_TRUE(input->mouse);
      EXPECT_EQ(*input->mouse, *c.mouse);
      input = decoder.TakeInput();
      ASSERT_TRUE(input);
    }
    EXPECT_FALSE(input->mouse);
    EXPECT_EQ(input->key, 0x1071);  // the q after it, nothing of the report typed
  }
}

TEST(KeyDecoderTest, TerminalKeyStringsComeFirst) {
  // The "1;5A" fed below starts like the first string here, "1~", and parts from it at the
  // semicolon.
  std::vector<TerminalKeyString> keys = {
      {"\x1b[1~", 0x47E0},   // khome
      {"\x1b[E", 0x4C00},    // keypad centre
      {"\x1bOw", 0x47E0},    // an application-mode home
      {"\x7f", 0x0E08},      // kbs
      {"\x1b[11^", 0x5E00},  // ctrl+f1 of some terminal
  };
  KeyDecoder decoder(keys);
  EXPECT_EQ(Hex(Decode(decoder, "\x1b[E\x1bOw\x7f\x1b[11^")), "4C00 47E0 0E08 5E00 ");
  // A prefix of a key string still decodes as the usual forms when they differ.
  EXPECT_EQ(Hex(Decode(decoder, "\x1b[1;5A\x1b[A")), "8DE0 48E0 ");
}

}  // namespace
}  // namespace korvaxi::platform
