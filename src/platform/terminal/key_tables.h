// The BIOS codes of the PC keys: the one place that knows them, for the decoder that makes
// them from a terminal's bytes and for the dialogs that compare them.
#pragma once

#include <cstdint>

namespace korvaxi::platform {

/// The BIOS codes of the keys that one byte of their own gives (Shift+Tab: a sequence).
inline constexpr std::uint16_t kEnterCode = 0x1C0D;
inline constexpr std::uint16_t kEscCode = 0x011B;
inline constexpr std::uint16_t kBackspaceCode = 0x0E08;
inline constexpr std::uint16_t kTabCode = 0x0F09;
inline constexpr std::uint16_t kShiftTabCode = 0x0F00;

/// The keys a terminal sends as escape sequences.
enum class SpecialKey {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

/// Modifier bits as xterm counts them (its parameter minus 1).
inline constexpr int kModShift = 1;
inline constexpr int kModAlt = 2;
inline constexpr int kModCtrl = 4;

namespace key_codes {

struct SpecialCodes {
  std::uint16_t plain, shift, ctrl, alt;
};

// In the order of `SpecialKey`; the grey cursor keys carry the character E0h.
inline constexpr SpecialCodes kSpecial[] = {
    {0x48E0, 0x48E0, 0x8DE0, 0x9800},  // Up
    {0x50E0, 0x50E0, 0x91E0, 0xA000},  // Down
    {0x4DE0, 0x4DE0, 0x74E0, 0x9D00},  // Right
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00},  // Left
    {0x47E0, 0x47E0, 0x77E0, 0x9700},  // Home
    {0x4FE0, 0x4FE0, 0x75E0, 0x9F00},  // End
    {0x49E0, 0x49E0, 0x84E0, 0x9900},  // PgUp
    {0x51E0, 0x51E0, 0x76E0, 0xA100},  // PgDn
    {0x52E0, 0x52E0, 0x92E0, 0xA200},  // Ins
    {0x53E0, 0x53E0, 0x93E0, 0xA300},  // Del
    {0x3B00, 0x5400, 0x5E00, 0x6800}, {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00}, {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00}, {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00}, {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000}, {0x4400, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00}, {0x8600, 0x8800, 0x8A00, 0x8C00},
};

// Scan codes of the US keyboard for the printable ASCII characters 20h..7Eh.
inline constexpr std::uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

constexpr std::uint16_t Code(std::uint8_t scan, std::uint8_t ch) {
  return static_cast<std::uint16_t>(scan << 8 | ch);
}

}  // namespace key_codes

/// The BIOS code of `key` with `modifiers`; the grey cursor keys carry the character E0h.
constexpr std::uint16_t SpecialKeyCode(SpecialKey key, int modifiers) {
  const key_codes::SpecialCodes& codes = key_codes::kSpecial[static_cast<int>(key)];
  if (modifiers & kModAlt) return codes.alt;
  if (modifiers & kModCtrl) return codes.ctrl;
  if (modifiers & kModShift) return codes.shift;
  return codes.plain;
}

/// The code a dialog compares for `key` without modifiers: its character E0h taken off, as
/// a key press has it.
constexpr std::uint16_t DialogKeyCode(SpecialKey key) {
  std::uint16_t code = SpecialKeyCode(key, 0);
  return (code & 0xFF) == 0xE0 ? code & 0xFF00 : code;
}

/// The BIOS code of Ctrl with the letter `letter` (a to z or A to Z): its control byte
/// with the letter key's scan code (Ctrl+D 2004h).
constexpr std::uint16_t CtrlLetterCode(char letter) {
  int index = (letter | 0x20) - 'a';
  return key_codes::Code(key_codes::kAsciiScan['a' + index - 0x20],
                         static_cast<std::uint8_t>(index + 1));
}

}  // namespace korvaxi::platform
