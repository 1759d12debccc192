// Turns the bytes a terminal sends into the key codes of a PC BIOS (scan code in the high
// byte, character in the low byte). Pure: bytes and elapsed time in, codes out.
#pragma once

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

/// How long a lone Esc waits for the rest of a sequence.
inline constexpr int kEscapeWaitMs = 50;

class KeyDecoder {
 public:
  /// `terminal_keys` are matched before the usual xterm, vt100, rxvt and linux forms.
  explicit KeyDecoder(std::vector<TerminalKeyString> terminal_keys = {});

  /// Takes one input byte; completed keys can then be taken with `TakeKey`.
  void Add(std::uint8_t byte);
  /// Tells that `elapsed_ms` passed since the last byte; after `kEscapeWaitMs` an unfinished
  /// sequence is settled (a lone Esc, a lone meta byte).
  void Timeout(int elapsed_ms);
  /// True while bytes wait for the rest of a sequence.
  bool Pending() const { return !pending_.empty(); }
  /// True when a completed key waits to be taken.
  bool HasKey() const { return !keys_.empty(); }
  /// The next completed key, oldest first.
  std::optional<std::uint16_t> TakeKey();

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
  void Emit(std::uint16_t code) { keys_.push_back(code); }

  std::vector<TerminalKeyString> terminal_keys_;
  std::string pending_;
  bool discarding_ = false;  // inside an over-long sequence, dropped up to its final byte
  std::deque<std::uint16_t> keys_;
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
