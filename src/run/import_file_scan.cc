#include "run/import_file_scan.h"

#include <algorithm>
#include <charconv>

#include "text/ascii.h"

namespace korvaxi {
namespace {

// Enough of a header line to read a LEN line with any number that fits 64 bits.
constexpr std::size_t kLineStart = 64;

// The value of a LEN line ("LEN: 123", the name in any case); false for any other line.
bool LengthOf(std::string_view line, std::uint64_t& length, bool& valid) {
  if (line.size() < 4 || UpperAscii(line[0]) != 'L' || UpperAscii(line[1]) != 'E' ||
      UpperAscii(line[2]) != 'N' || line[3] != ':')
    return false;
  std::string_view value = line.substr(4);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // Digits only (leading zeros too), no sign, and a number that fits 64 bits.
  length = 0;
  auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  valid = !value.empty() && stop == value.data() + value.size() && error == std::errc();
  return true;
}

}  // namespace

void ImportFileScan::EndHeaderLine() {
  skip_lf_ = true;        // an LF right after the CR belongs to the line end
  if (line_size_ == 0) {  // the empty line: the body follows
    if (!has_length_) damaged_ = true;
    body_left_ = length_;
    state_ = body_left_ == 0 ? State::kBetween : State::kBody;
    return;
  }
  std::uint64_t length = 0;
  bool valid = false;
  if (!has_length_ && line_size_ <= kLineStart && LengthOf(line_, length, valid)) {
    if (!valid) damaged_ = true;
    has_length_ = true;
    length_ = length;
  }
  line_.clear();
  line_size_ = 0;
}

void ImportFileScan::TakeHeaderByte(char byte) {
  if (byte == '\r') {
    EndHeaderLine();
    return;
  }
  if (line_.size() <= kLineStart) line_.push_back(byte);
  ++line_size_;
}

void ImportFileScan::Feed(std::string_view bytes) {
  while (!bytes.empty() && !damaged_) {
    if (skip_lf_) {
      skip_lf_ = false;
      if (bytes.front() == '\n') {
        bytes.remove_prefix(1);
        continue;
      }
    }
    switch (state_) {
      case State::kBody: {
        std::uint64_t taken = std::min<std::uint64_t>(body_left_, bytes.size());
        bytes.remove_prefix(static_cast<std::size_t>(taken));
        body_left_ -= taken;
        if (body_left_ == 0) state_ = State::kBetween;
        break;
      }
      case State::kBetween:
        if (bytes.front() == '\r' || bytes.front() == '\n') {
          bytes.remove_prefix(1);
          break;
        }
        state_ = State::kHeader;
        has_length_ = false;
        length_ = 0;
        break;
      case State::kHeader:
        TakeHeaderByte(bytes.front());
        bytes.remove_prefix(1);
        break;
    }
  }
}

}  // namespace korvaxi
