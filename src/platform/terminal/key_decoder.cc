#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>

#include "platform/terminal/key_tables.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/utf8_text.h"

namespace korvaxi::platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The parameters of a CSI sequence: the first number and the xterm modifier bits.
struct CsiParams {
  int first = 1;
  int modifiers = 0;
  bool private_form = false;  // begins with one of < = > ?
};

CsiParams ParseParams(std::string_view text) {
  CsiParams params;
  if (!text.empty() && text[0] >= '<' && text[0] <= '?') params.private_form = true;
  int index = 0, value = 0;
  bool has_digits = false;
  auto finish = [&] {
    if (index == 0 && has_digits) params.first = value;
    if (index == 1 && has_digits && value >= 1) params.modifiers = value - 1;
    ++index;
    value = 0;
    has_digits = false;
  };
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
      if (value > 10000) value = 10000;
      has_digits = true;
    } else if (ch == ';') {
      finish();
    }
  }
  finish();
  return params;
}

// A number of a mouse report: digits only, none for 0, at most 10000 however many.
bool ReportNumber(std::string_view digits, int& value) {
  unsigned number = 0;
  auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (stop != digits.data() + digits.size()) return false;
  value =
      error == std::errc::result_out_of_range ? 10000 : static_cast<int>(std::min(number, 10000u));
  return true;
}

// A sequence's final letter, or its number before "~", and the key it stands for.
template <typename Mark>
struct KeyOfMark {
  Mark mark;
  SpecialKey key;
};

template <typename Mark, std::size_t N>
bool FindKey(const KeyOfMark<Mark> (&table)[N], Mark mark, SpecialKey& key) {
  for (const KeyOfMark<Mark>& row : table) {
    if (row.mark == mark) {
      key = row.key;
      return true;
    }
  }
  return false;
}

constexpr KeyOfMark<char> kLetterKeys[] = {
    {'A', SpecialKey::kUp},   {'B', SpecialKey::kDown}, {'C', SpecialKey::kRight},
    {'D', SpecialKey::kLeft}, {'H', SpecialKey::kHome}, {'F', SpecialKey::kEnd},
    {'P', SpecialKey::kF1},   {'Q', SpecialKey::kF2},   {'R', SpecialKey::kF3},
    {'S', SpecialKey::kF4},
};

// vt220, xterm and rxvt; Home and End have two numbers each.
constexpr KeyOfMark<int> kTildeKeys[] = {
    {1, SpecialKey::kHome}, {2, SpecialKey::kIns},  {3, SpecialKey::kDel},  {4, SpecialKey::kEnd},
    {5, SpecialKey::kPgUp}, {6, SpecialKey::kPgDn}, {7, SpecialKey::kHome}, {8, SpecialKey::kEnd},
    {11, SpecialKey::kF1},  {12, SpecialKey::kF2},  {13, SpecialKey::kF3},  {14, SpecialKey::kF4},
    {15, SpecialKey::kF5},  {17, SpecialKey::kF6},  {18, SpecialKey::kF7},  {19, SpecialKey::kF8},
    {20, SpecialKey::kF9},  {21, SpecialKey::kF10}, {23, SpecialKey::kF11}, {24, SpecialKey::kF12},
};

// The key of a letter-final sequence (CSI A, SS3 A and the like); false when unknown.
bool LetterKey(char final, SpecialKey& key) { return FindKey(kLetterKeys, final, key); }

// The key of a "CSI number ~" sequence; false when unknown.
bool TildeKey(int number, SpecialKey& key) { return FindKey(kTildeKeys, number, key); }

// The keypad in application mode (SS3 j..y); 0 when unknown.
std::uint16_t KeypadCode(char final) {
  static constexpr std::uint16_t kDigits[10] = {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34,
                                                0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939};
  if (final >= 'p' && final <= 'y') return kDigits[final - 'p'];
  switch (final) {
    case 'M':
      return kEnterCode;
    case 'j':
      return 0x372A;
    case 'k':
      return 0x4E2B;
    case 'm':
      return 0x4A2D;
    case 'n':
      return 0x532E;
    case 'o':
      return 0xE02F;
    default:
      return 0;
  }
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<TerminalKeyString> terminal_keys) {
  for (auto& key : terminal_keys) {
    if (!key.bytes.empty() && key.code != 0) terminal_keys_.push_back(std::move(key));
  }
}

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Pasted text is no key: a newline in it must not choose a file, a letter not search.
bool KeyDecoder::SkipPasted(std::uint8_t byte) {
  if (!pasting_) return false;
  paste_quiet_ms_ = 0;
  paste_tail_ += static_cast<char>(byte);
  if (paste_tail_.size() > kPasteEnd.size()) paste_tail_.erase(0, 1);
  if (paste_text_.size() < kPasteLimit + kPasteEnd.size()) paste_text_ += static_cast<char>(byte);
  if (paste_tail_ == kPasteEnd) EndPaste(true);
  return true;
}

void KeyDecoder::EndPaste(bool marked) {
  pasting_ = false;
  paste_tail_.clear();
  if (marked && std::string_view(paste_text_).ends_with(kPasteEnd)) {
    paste_text_.resize(paste_text_.size() - kPasteEnd.size());
  }
  if (paste_text_.size() > kPasteLimit) paste_text_.resize(kPasteLimit);
  keys_.push_back({0, std::nullopt, std::move(paste_text_)});
  paste_text_.clear();
}

void KeyDecoder::AddRead(const std::uint8_t* bytes, std::size_t count) {
  const std::string_view read(reinterpret_cast<const char*>(bytes), count);
  for (std::size_t i = 0; i < count; ++i) {
    bool was_pasting = pasting_;
    Add(bytes[i]);
    if (!was_pasting || pasting_) continue;
    std::size_t next_paste = read.find(kPasteStart, i + 1);
    if (next_paste == std::string_view::npos) return;
    i = next_paste - 1;
  }
}

void KeyDecoder::Add(std::uint8_t byte) {
  if (SkipPasted(byte)) return;
  if (discarding_) {
    if (byte >= 0x40 && byte <= 0x7E) discarding_ = false;
    if (byte >= 0x20 && byte <= 0x7E) return;
    discarding_ = false;  // a control byte ends it as well, and counts
  }
  pending_ += static_cast<char>(byte);
  Process(false);
}

void KeyDecoder::Timeout(int elapsed_ms) {
  if (elapsed_ms >= kEscapeWaitMs && Pending()) Process(true);
  // An end mark that never comes (lost, or the start typed by hand) must not swallow the
  // keys for good.
  if (pasting_ && (paste_quiet_ms_ += elapsed_ms) >= kPasteQuietMs) EndPaste(false);
}

std::optional<DecodedInput> KeyDecoder::TakeInput() {
  if (keys_.empty()) return std::nullopt;
  DecodedInput input = std::move(keys_.front());
  keys_.pop_front();
  return input;
}

void KeyDecoder::Process(bool settle) {
  while (!pending_.empty()) {
    std::uint16_t code = 0;
    std::size_t used = 0;
    Match match = MatchTerminalKeys(code, used);
    if (match == Match::kFull) {
      Emit(code);
    } else if (match == Match::kPrefix && !settle) {
      return;
    } else {
      used = DecodeFront(settle);
      if (used == 0) return;
    }
    pending_.erase(0, used);
  }
}

KeyDecoder::Match KeyDecoder::MatchTerminalKeys(std::uint16_t& code, std::size_t& length) const {
  std::string_view input(pending_);
  Match result = Match::kNone;
  for (const auto& key : terminal_keys_) {
    if (input.starts_with(key.bytes)) {
      code = key.code;
      length = key.bytes.size();
      return Match::kFull;
    }
    if (std::string_view(key.bytes).starts_with(input)) result = Match::kPrefix;
  }
  return result;
}

std::size_t KeyDecoder::DecodeFront(bool settle) {
  auto byte = static_cast<std::uint8_t>(pending_[0]);
  if (byte == kEsc) return DecodeEscape(settle);
  if (byte >= 0x80 && has_eight_bit_) {
    if (int ch = eight_bit_[byte - 0x80]; ch > 0) Emit(Cp437KeyCode(static_cast<std::uint8_t>(ch)));
    return 1;
  }
  if (byte >= 0x80) return DecodeUtf8(settle);
  if (std::uint16_t code = PlainKeyCode(byte)) Emit(code);
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(bool settle) {
  if (pending_.size() == 1) {
    if (!settle) return 0;
    Emit(kEscCode);
    return 1;
  }
  auto next = static_cast<std::uint8_t>(pending_[1]);
  if (next == '[') return DecodeCsi(settle);
  if (next == 'O') return DecodeSs3(settle);
  if (std::uint16_t alt = AltKeyCode(next)) {
    Emit(alt);
    return 2;
  }
  // Esc before anything else is a key of its own; what follows is decoded afresh.
  Emit(kEscCode);
  return 1;
}

std::size_t KeyDecoder::DecodeCsi(bool settle) {
  const std::size_t size = pending_.size();
  if (size == 2) {
    if (!settle) return 0;
    Emit(kEscCode);  // Esc and then the typed "["
    return 1;
  }
  if (pending_[2] == '[') {  // the linux console's F1..F5
    if (size == 3) return settle ? size : 0;
    char final = pending_[3];
    if (final >= 'A' && final <= 'E') {
      auto key = static_cast<SpecialKey>(static_cast<int>(SpecialKey::kF1) + final - 'A');
      Emit(SpecialKeyCode(key, 0));
    }
    return 4;
  }
  std::size_t i = 2;
  while (i < size && pending_[i] >= 0x30 && pending_[i] <= 0x3F) ++i;
  std::size_t params_end = i;
  if (i < size && pending_[i] != '$') {
    while (i < size && pending_[i] >= 0x20 && pending_[i] <= 0x2F) ++i;
  }
  constexpr std::size_t kLongestSequence = 32;  // nothing a terminal sends is longer
  if (i == size && size > kLongestSequence) {
    discarding_ = true;  // the rest of it too, up to its final byte
    return size;
  }
  if (i == size) return settle ? size : 0;  // an unfinished sequence is dropped
  char final = pending_[i];
  if (final != '$' && (final < 0x40 || final > 0x7E)) return i;  // broken: drop it
  if (final == 'M' || final == 'm') {
    if (std::size_t used = DecodeMouse(params_end, final); used != 0 || !settle) return used;
    return size;
  }
  CsiParams params = ParseParams(std::string_view(pending_).substr(2, params_end - 2));
  if (params.private_form || params_end != i) return i + 1;
  if (final == '~' && params.first == 200) {
    pasting_ = true;  // what follows up to ESC [ 201 ~ was pasted
    return i + 1;
  }
  SpecialKey key;
  int modifiers = params.modifiers;
  if (final == 'Z') {
    Emit(kShiftTabCode);
  } else if (final >= 'a' && final <= 'd') {  // rxvt's shifted cursor keys
    if (LetterKey(UpperAscii(final), key)) Emit(SpecialKeyCode(key, kModShift));
  } else if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (final == '^') modifiers |= kModCtrl;
    if (final == '$') modifiers |= kModShift;
    if (final == '@') modifiers |= kModCtrl | kModShift;
    if (TildeKey(params.first, key)) Emit(SpecialKeyCode(key, modifiers));
  } else if (LetterKey(final, key)) {
    Emit(SpecialKeyCode(key, modifiers));
  }
  return i + 1;
}

// Mouse reports, whose final byte is M or m: the SGR form ESC [ < b ; x ; y M (pressed) or
// m (let go) becomes a report; the old forms (ESC [ M and three bytes, ESC [ b ; x ; y M)
// are used up without a key, as their bytes would otherwise arrive as typed characters.
// Returns 0 when the old form's three bytes have not all come.
std::size_t KeyDecoder::DecodeMouse(std::size_t params_end, char final) {
  std::string_view params = std::string_view(pending_).substr(2, params_end - 2);
  if (params.empty() && final == 'M') return pending_.size() >= 6 ? 6 : 0;
  if (params.empty() || params.front() != '<') return params_end + 1;
  int numbers[3] = {0, 0, 0};
  int index = 0;
  for (std::string_view rest = params.substr(1);; ++index) {
    std::size_t end = rest.find(';');
    if (index == 3 || !ReportNumber(rest.substr(0, end), numbers[index])) {
      return params_end + 1;  // not a report of ours
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (index == 2 && numbers[1] >= 1 && numbers[2] >= 1) {
    keys_.push_back(
        {0, MouseReport{numbers[0], final == 'M', numbers[1] - 1, numbers[2] - 1}, std::nullopt});
  }
  return params_end + 1;
}

std::size_t KeyDecoder::DecodeSs3(bool settle) {
  const std::size_t size = pending_.size();
  if (size == 2) {
    if (!settle) return 0;
    Emit(AltKeyCode('O'));
    return 2;
  }
  std::size_t i = 2;
  int modifier_param = 0;
  while (i < size && pending_[i] >= '0' && pending_[i] <= '9') {
    modifier_param = std::min(modifier_param * 10 + (pending_[i] - '0'), 100);
    ++i;
  }
  if (i == size) return settle ? size : 0;
  char final = pending_[i];
  int modifiers = modifier_param > 0 ? modifier_param - 1 : 0;
  SpecialKey key;
  if (final >= 'a' && final <= 'd') {  // rxvt's Ctrl with the cursor keys
    if (LetterKey(UpperAscii(final), key)) Emit(SpecialKeyCode(key, kModCtrl));
  } else if (LetterKey(final, key)) {
    Emit(SpecialKeyCode(key, modifiers));
  } else if (std::uint16_t code = KeypadCode(final)) {
    Emit(code);
  }
  return i + 1;
}

std::size_t KeyDecoder::DecodeUtf8(bool settle) {
  const auto lead = static_cast<std::uint8_t>(pending_[0]);
  std::size_t length = Utf8LengthOfLead(lead);  // 2 to 4 here, 0 for no lead
  // A byte that does not start a UTF-8 character is a key with the meta bit: Alt.
  auto meta = [&] {
    if (std::uint16_t alt = AltKeyCode(lead & 0x7F)) Emit(alt);
    return std::size_t{1};
  };
  if (length == 0) return meta();
  std::size_t present = std::min(length, pending_.size());
  for (std::size_t k = 1; k < present; ++k) {
    if (!IsContinuation(static_cast<std::uint8_t>(pending_[k]))) return meta();
  }
  if (present < length) return settle ? meta() : 0;
  // Whole but not well formed (overlong, a surrogate, past U+10FFFF): no key either.
  Utf8Char ch = korvaxi::DecodeUtf8(pending_);
  int cp437 = ch.length == length ? UnicodeToCp437(ch.code) : -1;
  if (cp437 > 0) Emit(Cp437KeyCode(static_cast<std::uint8_t>(cp437)));
  return length;  // a character without a code page 437 form is no key
}

}  // namespace korvaxi::platform
