// The DOS error numbers that the program's file and search services report.
#pragma once

#include <cstdint>

namespace korvaxi::platform {

/// A DOS error number; 0 is success.
using DosCode = std::uint16_t;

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
