// The BIOS codes of the PC keys that terminals send as sequences.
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

/// The BIOS code of `key` with `modifiers`; the grey cursor keys carry the character E0h.
std::uint16_t SpecialKeyCode(SpecialKey key, int modifiers);

}  // namespace korvaxi::platform
