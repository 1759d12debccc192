// The delivery journal: a small file in the temporary directory, written before the rename
// that delivers a message and removed once XP's message is gone. A run killed between the two
// leaves it behind; the next run finds in it the fingerprint of XP's message as it was read
// and where in the result the delivered message stands, with the fingerprint of its header
// (which holds its message-ID, unique to the run, and its LEN), and removes XP's message
// instead of sending it a second time.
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
  std::uint64_t MessageSize = 0;  ///< XP's message as it was read: its size
  std::uint64_t MessageHash = 0;  ///< and its fingerprint (XXH3; FNV-1a in the first format)
  std::uint64_t Offset = 0;       ///< where the delivered message begins in the result
  std::uint64_t Length = 0;       ///< how many bytes it has there
  std::uint64_t HeaderSize = 0;   ///< the bytes of its header, from its start
  std::uint64_t HeaderHash = 0;   ///< and their fingerprint
  /// The first format noted only the delivered MID line, which the result had to hold as a
  /// whole line; a journal of that format is still honoured. Empty in the current format.
  std::string MidLine;

  bool operator==(const Journal&) const = default;
};

/// The most bytes a journal file may have, for the writer and the reader alike.
inline constexpr std::size_t kJournalLimit = 4096;

/// The journal as the bytes of its file, in the current format; empty when it would not fit
/// in `kJournalLimit` (a result path longer than any the settings give).
std::string JournalText(const Journal& journal);
/// Reads a journal's bytes, of either format; false when they are not exactly what the
/// writer of that format writes for some journal (a damaged or foreign file).
bool ParseJournal(std::string_view text, Journal& journal);

/// Continues the FNV-1a hash `hash` over `bytes`; start with `kFnvStart`. The first format's
/// fingerprint of XP's message.
inline constexpr std::uint64_t kFnvStart = 14695981039346656037ull;
std::uint64_t ContinueHash(std::uint64_t hash, std::string_view bytes);

/// The size and the fingerprint (`fnv`: the first format's FNV-1a) of the file at `path`,
/// read as it is written.
FileFailure FingerprintFile(FileServices& files, const std::string& path, std::uint64_t& size,
                            std::uint64_t& hash, bool fnv = false);
/// Whether the result at `path`, one of ours, holds the delivered message the journal notes:
/// at least its length from its offset on, and there a header with the noted fingerprint.
bool HoldsDelivery(FileServices& files, const std::string& path, const Journal& journal);

/// Writes `journal` to `path` and makes it durable, the directory entry included.
FileFailure WriteJournal(FileServices& files, const std::string& path, const Journal& journal);
/// Reads the journal at `path`; false when there is none or it cannot be used.
bool ReadJournal(FileServices& files, const std::string& path, Journal& journal);

}  // namespace korvaxi
