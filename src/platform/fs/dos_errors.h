// The DOS error numbers that the program's file and search services report.
#pragma once

#include <concepts>
#include <cstdint>

namespace korvaxi::platform {

/// A DOS error number (0 is success), and beside it the host's own error (an errno value) of
/// the call that failed, so that the words to the user can name the true cause: a full disk
/// at a sync or a close is "access denied" in DOS terms. The program's logic sees the DOS
/// number alone: it converts to it, and two codes are equal when their numbers are.
class DosCode {
 public:
  constexpr DosCode(std::uint16_t number = 0) : number_(number) {}  // NOLINT: a DOS number
  constexpr DosCode(std::uint16_t number, int host_error)
      : number_(number), host_error_(host_error) {}
  constexpr operator std::uint16_t() const { return number_; }  // NOLINT: a DOS number
  /// The host's error of the failed call; 0 when the failure is none of the host's own
  /// (an end of file, a rule of the program) or the host did not say.
  constexpr int HostError() const { return host_error_; }

  friend constexpr bool operator==(DosCode a, DosCode b) { return a.number_ == b.number_; }
  template <std::integral Number>
  friend constexpr bool operator==(DosCode a, Number b) {
    return a.number_ == b;
  }

 private:
  std::uint16_t number_;
  int host_error_ = 0;
};

inline constexpr DosCode kOk = 0;
inline constexpr DosCode kFileNotFound = 2;
inline constexpr DosCode kPathNotFound = 3;
inline constexpr DosCode kTooManyOpenFiles = 4;
inline constexpr DosCode kAccessDenied = 5;
inline constexpr DosCode kInvalidHandle = 6;
inline constexpr DosCode kInvalidDrive = 15;
inline constexpr DosCode kNotSameDevice = 17;
inline constexpr DosCode kNoMoreFiles = 18;
inline constexpr DosCode kSharingViolation = 32;
inline constexpr DosCode kShortRead = 100;
inline constexpr DosCode kShortWrite = 101;
inline constexpr DosCode kWriteProtected = 150;
inline constexpr DosCode kNotReady = 152;
inline constexpr DosCode kGeneralFailure = 162;
/// Not a DOS code: the user gave up a read that had not ended (`FileSystem::ReadWatched`).
inline constexpr DosCode kReadGivenUp = 0xFFFF;

}  // namespace korvaxi::platform
