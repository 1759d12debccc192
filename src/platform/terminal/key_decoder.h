// Turns the bytes a terminal sends into the key codes of a PC BIOS (scan code in the high
// byte, character in the low byte). Pure: bytes and elapsed time in, codes out.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace korvaxi::platform {

/// One key string of the terminal (from its terminfo entry) and the BIOS code it stands for.
struct TerminalKeyString {
  std::string bytes;
  std::uint16_t code = 0;
};

/// A mouse report in the SGR form: the button number as the terminal counts it (0 left,
/// 64 and 65 the wheel, plus 4, 8, 16 for Shift, Alt, Ctrl and 32 for a move), whether it
/// was pressed or let go, and the cell, counted from 0.
struct MouseReport {
  int button = 0;
  bool press = true;
  int column = 0, row = 0;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

/// One decoded input: a key's BIOS code, a mouse report, or the text of a paste.
struct DecodedInput {
  std::uint16_t key = 0;
  std::optional<MouseReport> mouse;
  std::optional<std::string> paste;  ///< the pasted bytes, without the marks around them
};

/// How long a lone Esc waits for the rest of a sequence.
inline constexpr int kEscapeWaitMs = 50;
/// How long a paste whose end mark has not come may be quiet before keys count again.
inline constexpr int kPasteQuietMs = 500;
/// The bytes of a paste that are kept; the rest of a longer one is dropped.
inline constexpr std::size_t kPasteLimit = 1 << 20;

class KeyDecoder {
 public:
  /// `terminal_keys` are matched before the usual xterm, vt100, rxvt and linux forms.
  explicit KeyDecoder(std::vector<TerminalKeyString> terminal_keys = {});

  /// For a terminal in an 8-bit character set: the code page 437 character of each byte
  /// from 80h (-1 where none), which then is a typed character, not UTF-8 or Alt.
  void SetEightBitCharacters(const std::array<int, 128>& characters) {
    eight_bit_ = characters;
    has_eight_bit_ = true;
  }

  /// Takes one input byte; completed keys can then be taken with `TakeInput`.
  void Add(std::uint8_t byte);
  /// Takes the bytes of one read. What comes in it after a paste's end mark was sent with
  /// the paste (pasted text that holds the end mark) and is dropped, up to the start of
  /// another paste.
  void AddRead(const std::uint8_t* bytes, std::size_t count);
  /// Tells that `elapsed_ms` passed since the last byte; after `kEscapeWaitMs` an unfinished
  /// sequence is settled (a lone Esc, a lone meta byte).
  void Timeout(int elapsed_ms);
  /// True while bytes wait for the rest of a sequence.
  bool Pending() const { return !pending_.empty(); }
  /// True when a completed key or mouse report waits to be taken.
  bool HasKey() const { return !keys_.empty(); }
  /// True inside a paste: what comes is its text up to its end mark, or until the input
  /// has been quiet for `kPasteQuietMs`, which `Timeout` must then be told of.
  bool Pasting() const { return pasting_; }
  /// The next completed key, mouse report or paste, oldest first.
  std::optional<DecodedInput> TakeInput();

 private:
  enum class Match { kNone, kPrefix, kFull };
  void Process(bool settle);
  Match MatchTerminalKeys(std::uint16_t& code, std::size_t& length) const;
  // Decodes the front of `pending_`; returns the bytes used, 0 when more are needed.
  std::size_t DecodeFront(bool settle);
  std::size_t DecodeEscape(bool settle);
  std::size_t DecodeCsi(bool settle);
  std::size_t DecodeSs3(bool settle);
  std::size_t DecodeUtf8(bool settle);
  std::size_t DecodeMouse(std::size_t params_end, char final);
  void Emit(std::uint16_t code) { keys_.push_back({code, std::nullopt, std::nullopt}); }
  bool SkipPasted(std::uint8_t byte);
  void EndPaste(bool marked);

  std::vector<TerminalKeyString> terminal_keys_;
  std::string pending_;
  bool discarding_ = false;  // inside an over-long sequence, dropped up to its final byte
  bool pasting_ = false;     // inside a bracketed paste, up to its end mark
  std::string paste_tail_;   // the last bytes of the paste, to find the end mark
  std::string paste_text_;   // the paste so far, at most kPasteLimit and an end mark
  int paste_quiet_ms_ = 0;   // how long no byte of the paste has come
  std::deque<DecodedInput> keys_;
  std::array<int, 128> eight_bit_{};
  bool has_eight_bit_ = false;
};

/// The BIOS code of a byte typed on its own: ASCII with its US key's scan code, the control
/// bytes as Ctrl+key (CR Enter, DEL and BS Backspace, TAB Tab); 0 when it has none.
std::uint16_t PlainKeyCode(std::uint8_t byte);
/// The BIOS code of Alt with the ASCII key `ch` (Alt+A 1E00h, Alt+1 7800h); 0 when none.
std::uint16_t AltKeyCode(std::uint8_t ch);
/// The BIOS code of a code page 437 character typed on a German keyboard (ä 2884h); scan
/// code 0 for characters without their own key.
std::uint16_t Cp437KeyCode(std::uint8_t ch);

}  // namespace korvaxi::platform
