// The delivery journal: a small file in the temporary directory, written before the rename
// that delivers a message and removed once XP's message is gone. A run killed between the two
// leaves it behind; the next run finds in it the delivered MID line and the fingerprint of
// XP's message, and removes the message instead of sending it a second time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "run/file_failure.h"

namespace korvaxi {

/// What a journal notes about one delivery.
struct Journal {
  std::string Result;             ///< the delivered <BoxName>.IPS, as a DOS path
  std::string MidLine;            ///< the delivered message's MID line, whole
  std::uint64_t MessageSize = 0;  ///< XP's message: its size
  std::uint64_t MessageHash = 0;  ///< and the FNV-1a hash of its bytes

  bool operator==(const Journal&) const = default;
};

/// The most bytes a journal file may have; a larger one is none of ours.
inline constexpr std::size_t kJournalLimit = 4096;

/// The journal as the bytes of its file.
std::string JournalText(const Journal& journal);
/// Reads a journal's bytes; false when they are not exactly what `JournalText` writes for
/// some journal (a damaged or foreign file).
bool ParseJournal(std::string_view text, Journal& journal);

/// Continues the FNV-1a hash `hash` over `bytes`; start with `kFnvStart`.
inline constexpr std::uint64_t kFnvStart = 14695981039346656037ull;
std::uint64_t ContinueHash(std::uint64_t hash, std::string_view bytes);

/// The size and hash of the file at `path`, read as it is written.
FileFailure Fingerprint(FileServices& files, const std::string& path, std::uint64_t& size,
                        std::uint64_t& hash);
/// Whether the file at `path`, one of ours, holds `line` as a whole line (after a CR LF or
/// at its start, before a CR), read as bytes to its end.
bool HoldsWholeLine(FileServices& files, const std::string& path, std::string_view line);

/// Writes `journal` to `path` and makes it durable, the directory entry included.
FileFailure WriteJournal(FileServices& files, const std::string& path, const Journal& journal);
/// Reads the journal at `path`; false when there is none or it cannot be used.
bool ReadJournal(FileServices& files, const std::string& path, Journal& journal);

}  // namespace korvaxi
