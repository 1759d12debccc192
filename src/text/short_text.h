// Texts of code page 437 bytes with a fixed capacity, their byte-wise order and prefix test.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace korvaxi {

/// Capacity of a text that is never cut.
inline constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

/// Byte-wise comparison on unsigned byte values; a proper prefix is the smaller.
std::strong_ordering CompareBytes(std::string_view a, std::string_view b);

/// A text of code page 437 bytes holding at most `Capacity` bytes: every assignment and
/// every append cuts what does not fit. Comparison is byte by byte on unsigned values;
/// a proper prefix is the smaller text.
template <std::size_t Capacity = 255>
class ShortText {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  ShortText() = default;
  ShortText(std::string_view text) : bytes_(text.substr(0, std::min(text.size(), Capacity))) {}
  ShortText(const char* text) : ShortText(std::string_view(text)) {}
  ShortText(const std::string& text) : ShortText(std::string_view(text)) {}
  template <std::size_t Other>
  ShortText(const ShortText<Other>& other) : ShortText(other.view()) {}

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::string_view view() const { return bytes_; }
  const std::string& str() const { return bytes_; }
  operator std::string_view() const { return bytes_; }

  /// The byte at 0-based `index` as an unsigned value.
  std::uint8_t operator[](std::size_t index) const {
    return static_cast<std::uint8_t>(bytes_[index]);
  }

  /// Appends as much of `text` as fits.
  ShortText& Append(std::string_view text) {
    std::size_t room = Capacity - bytes_.size();
    bytes_.append(text.substr(0, std::min(text.size(), room)));
    return *this;
  }
  ShortText& operator+=(std::string_view text) { return Append(text); }
  ShortText& operator+=(char ch) { return Append(std::string_view(&ch, 1)); }

  void clear() { bytes_.clear(); }

  friend bool operator==(const ShortText& a, const ShortText& b) { return a.bytes_ == b.bytes_; }
  friend std::strong_ordering operator<=>(const ShortText& a, const ShortText& b) {
    return CompareBytes(a.bytes_, b.bytes_);
  }

 private:
  std::string bytes_;
};

/// True when `text` begins with `prefix`, exactly and with letter case; a shorter text never does.
bool BeginsWith(std::string_view text, std::string_view prefix);

}  // namespace korvaxi
