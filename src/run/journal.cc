/*
 * Turns a delivery record into a small text file and back, and checks files on disk against its
 * fingerprints. Writing goes from the record through the text form to a created, synced and closed
 * file, then a sync of its directory. Reading takes a bounded block, picks the format by its first
 * line and parses strictly, so a truncated or altered layout is refused as a whole. The parsers
 * fill a local record and hand it over only on full success, so a caller's record stays untouched
 * on failure. The fingerprint functions read in blocks, so file size does not drive memory use.
 */
#include "run/journal.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "files/file_reader.h"
#include "files/file_writer.h"
#include "files/paths.h"
#include "platform/fs/fingerprint.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

// The writer uses this line alone; the one below it is recognised only when reading.
constexpr std::string_view kFirstLine = "KORVAXI journal 2";
constexpr std::string_view kFirstFormat = "KORVAXI journal 1";
// Lower case serves the 16-digit numbers and upper case the "%XX" escapes. The parsers look digits
// up in the same tables, so the other case is refused.
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kUpperHex = "0123456789ABCDEF";

std::string HexText(std::uint64_t value) {
  std::string text(16, '0');
  // Fills from the right, one nibble per digit, and the zeros already there pad the left: 255
  // becomes "00000000000000ff".
  for (int i = 15; i >= 0; --i, value >>= 4) text[i] = kHexDigits[value & 0x0F];
  return text;
}

bool ParseHex(std::string_view text, std::uint64_t& value) {
  // The width is fixed, so 16 digits fill the 64 bits exactly and the shift below cannot push a
  // digit out.
  if (text.size() != 16) return false;
  value = 0;
  for (char ch : text) {
    std::size_t digit = kHexDigits.find(ch);
    if (digit == std::string_view::npos) return false;
    value = (value << 4) | digit;
  }
  return true;
}

// Digits only, without a sign or a leading zero, as the journal writes them.
bool ParseDecimal(std::string_view text, std::uint64_t& value) {
  // Nineteen digits are at most 9999999999999999999, which still fits 64 unsigned bits.
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return false;
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text such as "12x" converts up to the "x" and fails here because the conversion stopped early.
  return stop == text.data() + text.size() && error == std::errc();
}

// Two numbers parted by one blank, the second in hex when `hex`.
bool ParsePair(std::string_view text, std::uint64_t& first, std::uint64_t& second, bool hex) {
  // Splits at the first blank; a further one lands in the second number, where it is no digit and
  // fails the parse.
  std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return false;
  std::string_view rest = text.substr(blank + 1);
  return ParseDecimal(text.substr(0, blank), first) &&
         (hex ? ParseHex(rest, second) : ParseDecimal(rest, second));
}

std::string PairText(std::uint64_t first, std::uint64_t second, bool hex) {
  return NumberText(static_cast<std::int64_t>(first)) + " " +
         (hex ? HexText(second) : NumberText(static_cast<std::int64_t>(second)));
}

// The one rule for both directions: the writer escapes these bytes, and the reader refuses them
// unescaped. Bytes from 0x80 up pass as they are.
bool Escaped(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == '%'; }

// A value as a journal line holds it: control bytes and '%' as "%XX", so that any bytes fit
// on one line and read back as they were.
std::string EscapedText(std::string_view value) {
  std::string text;
  for (char ch : value) {
    auto byte = static_cast<unsigned char>(ch);
    if (Escaped(byte)) {
      // A '%' in the value becomes "%25" and a line feed "%0A", so no value can end its line
      // early.
      text += '%';
      text += kUpperHex[byte >> 4];
      text += kUpperHex[byte & 0x0F];
    } else {
      text += ch;
    }
  }
  return text;
}

// The bytes of an escaped value; false unless `text` is exactly what `EscapedText` writes
// for them, and they are not empty.
bool ParseEscaped(std::string_view text, std::string& value) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte != '%') {
      if (Escaped(byte)) return false;
      bytes += text[i];
      continue;
    }
    // Both digits must be there: in "a%0" the '%' is at index 1, and 1 + 2 reaches the size 3, so
    // it is refused.
    if (i + 2 >= text.size()) return false;
    std::size_t high = kUpperHex.find(text[i + 1]), low = kUpperHex.find(text[i + 2]);
    if (high == std::string_view::npos || low == std::string_view::npos) return false;
    char decoded = static_cast<char>(high << 4 | low);
    // An escape for a byte that needs none, such as "%41" for 'A', is refused, which leaves one
    // spelling for each value.
    if (!Escaped(static_cast<unsigned char>(decoded))) return false;
    bytes += decoded;
    i += 2;
  }
  if (bytes.empty()) return false;
  value = std::move(bytes);
  return true;
}

// A value of a line of the first format: at least one byte, no control character.
bool PlainValue(std::string_view value) {
  if (value.empty()) return false;
  for (char ch : value)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
  return true;
}

// Takes the next line, which must begin with `key`, into `value`.
bool TakeLine(std::string_view& text, std::string_view key, std::string_view& value) {
  std::size_t end = text.find(kLineEnd);
  // A last line without its line end counts as missing, so a file cut off there fails.
  if (end == std::string_view::npos) return false;
  std::string_view line = text.substr(0, end);
  // The line is consumed even when the key does not match; a caller that wants to try another key
  // must start from its own copy.
  text.remove_prefix(end + kLineEnd.size());
  if (line.substr(0, key.size()) != key) return false;
  value = line.substr(key.size());
  return true;
}

// The rest of a journal of the first format, after its first line.
bool ParseFirstFormat(std::string_view text, Journal& journal) {
  std::string_view result, mid, message;
  if (!TakeLine(text, "result=", result) || !TakeLine(text, "mid=", mid) ||
      !TakeLine(text, "message=", message) || !text.empty())
    return false;
  // These values were stored without escapes, so a '%' in them stands for itself.
  if (!PlainValue(result) || !PlainValue(mid)) return false;
  Journal read;
  if (!ParsePair(message, read.MessageSize, read.MessageHash, true)) return false;
  read.Result = result;
  read.MidLine = mid;
  journal = std::move(read);
  return true;
}

// Reads on from `reader` into `fingerprint` until `size` more bytes or the file's end.
bool TakeInto(FileReader& reader, platform::Fingerprint* fingerprint, std::uint64_t size) {
  auto block = std::make_unique_for_overwrite<char[]>(platform::kCopyBlock);
  while (size > 0) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, platform::kCopyBlock));
    ReadResult got = reader.Read(block.get(), want);
    if (got.code != platform::kOk && got.code != platform::kShortRead) return false;
    // The file ended before `size` bytes came. Shorter blocks are fine as long as each brings
    // something.
    if (got.done == 0) return false;
    if (fingerprint) fingerprint->Add(std::string_view(block.get(), got.done));
    size -= got.done;
  }
  return true;
}

}  // namespace

std::string JournalText(const Journal& journal) {
  std::string text(kFirstLine);
  text += kLineEnd;
  text += "result=" + EscapedText(journal.Result) + std::string(kLineEnd);
  text +=
      "message=" + PairText(journal.MessageSize, journal.MessageHash, true) + std::string(kLineEnd);
  text += "delivered=" + PairText(journal.Offset, journal.Length, false) + std::string(kLineEnd);
  text +=
      "header=" + PairText(journal.HeaderSize, journal.HeaderHash, true) + std::string(kLineEnd);
  // The limit applies to the escaped text, where one byte of the path can take three.
  if (text.size() > kJournalLimit) return {};
  return text;
}

bool ParseJournal(std::string_view text, Journal& journal) {
  std::string_view first, result, message, delivered, header;
  std::string_view rest = text;
  // The key is the whole first line, so anything after it, as in "journal 12", leaves `first`
  // non-empty and is refused.
  if (TakeLine(rest, kFirstFormat, first)) return first.empty() && ParseFirstFormat(rest, journal);
  // The failed attempt above has already consumed a line.
  rest = text;
  if (!TakeLine(rest, kFirstLine, first) || !first.empty() || !TakeLine(rest, "result=", result) ||
      !TakeLine(rest, "message=", message) || !TakeLine(rest, "delivered=", delivered) ||
      !TakeLine(rest, "header=", header) || !rest.empty())
    return false;
  // The header must lie within the delivered message, and offset plus length must not wrap,
  // because `HoldsDelivery` adds them unchecked.
  Journal read;
  if (!ParseEscaped(result, read.Result) ||
      !ParsePair(message, read.MessageSize, read.MessageHash, true) ||
      !ParsePair(delivered, read.Offset, read.Length, false) ||
      !ParsePair(header, read.HeaderSize, read.HeaderHash, true) || read.HeaderSize > read.Length ||
      read.Offset > UINT64_MAX - read.Length)
    return false;
  journal = std::move(read);
  return true;
}

std::uint64_t ContinueHash(std::uint64_t hash, std::string_view bytes) {
  for (char byte : bytes) {
    // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits. The product
    // wraps at 64 bits, as FNV-1a intends, and hashing block by block gives the same value as
    // hashing in one go.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  return hash;
}

FileFailure FingerprintFile(FileServices& files, const std::string& path, std::uint64_t& size,
                            std::uint64_t& hash, bool fnv) {
  FileReader reader(files);
  if (DosCode code = reader.Open(path)) return FailureOf(FileAction::kRead, code, path);
  auto block = std::make_unique_for_overwrite<char[]>(platform::kCopyBlock);
  platform::Fingerprint fingerprint;
  hash = kFnvStart;
  size = 0;
  for (;;) {
    ReadResult got = reader.Read(block.get(), platform::kCopyBlock);
    if (got.code != platform::kOk && got.code != platform::kShortRead)
      return FailureOf(FileAction::kRead, got.code, path);
    std::string_view bytes(block.get(), got.done);
    // The size is counted from the bytes read, so it belongs to the same content as the hash.
    // After a failure both outputs hold partial values.
    size += got.done;
    if (fnv) {
      hash = ContinueHash(hash, bytes);
    } else {
      fingerprint.Add(bytes);
    }
    if (got.done == 0) break;
  }
  if (!fnv) hash = fingerprint.Value();
  return {};
}

bool HoldsDelivery(FileServices& files, const std::string& path, const Journal& journal) {
  platform::EntryInfo info;
  // With offset 1000 and length 500 the file needs at least 1500 bytes; more may follow the
  // message.
  if (files.Status(path, info) != platform::kOk || !info.regular || info.link ||
      info.size < journal.Offset + journal.Length)
    return false;
  FileReader reader(files);
  if (reader.OpenOwn(path) != platform::kOk) return false;
  platform::Fingerprint header;
  // The order matters: the first call reads past the bytes before the message, the second hashes
  // the header from there. The body is covered by the size check only.
  return TakeInto(reader, nullptr, journal.Offset) &&
         TakeInto(reader, &header, journal.HeaderSize) && header.Value() == journal.HeaderHash;
}

FileFailure WriteJournal(FileServices& files, const std::string& path, const Journal& journal) {
  const std::string text = JournalText(journal);
  // Text over the limit is reported before anything is created at `path`.
  if (text.empty()) return FailureOf(FileAction::kWrite, platform::kAccessDenied, path);
  FileWriter writer(files);
  if (DosCode code = writer.Create(path)) return FailureOf(FileAction::kCreate, code, path);
  writer.Write(text);
  DosCode synced = writer.Sync();
  // Closes even after a failed sync, and the sync's code is then the one reported.
  DosCode closed = writer.Close();
  if (DosCode code = synced ? synced : closed) return FailureOf(FileAction::kWrite, code, path);
  std::string directory = RemoveBackslash(DirectoryPart(path));
  return FailureOf(FileAction::kSyncDirectory, files.SyncDirectory(directory), directory);
}

bool ReadJournal(FileServices& files, const std::string& path, Journal& journal) {
  FileReader reader(files);
  if (reader.OpenOwn(path) != platform::kOk) return false;
  // One byte more than allowed, so that an oversized file shows itself by filling it instead of
  // being cut to a valid length.
  std::string text(kJournalLimit + 1, '\0');
  ReadResult got = reader.Read(text.data(), text.size());
  if (got.code != platform::kOk && got.code != platform::kShortRead) return false;
  if (got.done > kJournalLimit) return false;
  text.resize(got.done);
  return ParseJournal(text, journal);
}

}  // namespace korvaxi
