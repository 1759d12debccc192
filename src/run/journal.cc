/*
 * Turns a journal into four text lines and back, and reads files block by block to hash them or to
 * find a line. WriteJournal stores what JournalText builds, and ReadJournal hands the bytes to
 * ParseJournal, which accepts only that strict layout, so the two text functions must change
 * together. No state is shared between calls. Writing and hashing report a FileFailure, while
 * reading a journal or searching a file answers false for a failure too.
 */
#include "run/journal.h"

#include <memory>

#include "files/file_reader.h"
#include "files/file_writer.h"
#include "files/paths.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

constexpr std::string_view kFirstLine = "KORVAXI journal 1";
constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string HexText(std::uint64_t value) {
  std::string text(16, '0');
  // Fills from the last digit to the first, so 0x1A becomes fourteen zeros and "1a"; ParseHex
  // insists on this fixed width.
  for (int i = 15; i >= 0; --i, value >>= 4) text[i] = kHexDigits[value & 0x0F];
  return text;
}

bool ParseHex(std::string_view text, std::uint64_t& value) {
  if (text.size() != 16) return false;
  value = 0;
  for (char ch : text) {
    // The index in kHexDigits is the digit's value; uppercase digits are not found and so refused.
    std::size_t digit = kHexDigits.find(ch);
    if (digit == std::string_view::npos) return false;
    value = (value << 4) | digit;
  }
  return true;
}

bool ParseDecimal(std::string_view text, std::uint64_t& value) {
  // Nineteen digits stay below 2^64, so the sum below cannot overflow. A leading zero is refused
  // except in "0" itself, which leaves one spelling for each number.
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return false;
  value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  return true;
}

// A value of a journal line: at least one byte, no control character.
bool PlainValue(std::string_view value) {
  if (value.empty()) return false;
  for (char ch : value)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
  return true;
}

// Takes the next line, which must begin with `key`, into `value`.
bool TakeLine(std::string_view& text, std::string_view key, std::string_view& value) {
  std::size_t end = text.find(kLineEnd);
  if (end == std::string_view::npos) return false;
  std::string_view line = text.substr(0, end);
  // The line is consumed before its key is checked, so after a false `text` may already have moved
  // on.
  text.remove_prefix(end + kLineEnd.size());
  if (line.substr(0, key.size()) != key) return false;
  value = line.substr(key.size());
  return true;
}

}  // namespace

std::string JournalText(const Journal& journal) {
  std::string text(kFirstLine);
  text += kLineEnd;
  text += "result=" + journal.Result + std::string(kLineEnd);
  text += "mid=" + journal.MidLine + std::string(kLineEnd);
  text += "message=" + NumberText(static_cast<std::int64_t>(journal.MessageSize)) + " " +
          HexText(journal.MessageHash) + std::string(kLineEnd);
  return text;
}

bool ParseJournal(std::string_view text, Journal& journal) {
  std::string_view first, result, mid, message;
  // The first line must be the key and nothing more, and bytes left after the fourth line make the
  // journal unusable.
  if (!TakeLine(text, kFirstLine, first) || !first.empty() || !TakeLine(text, "result=", result) ||
      !TakeLine(text, "mid=", mid) || !TakeLine(text, "message=", message) || !text.empty())
    return false;
  if (!PlainValue(result) || !PlainValue(mid)) return false;
  std::size_t blank = message.find(' ');
  if (blank == std::string_view::npos) return false;
  // Filled aside, so `journal` keeps its old content when a number does not parse.
  Journal read;
  if (!ParseDecimal(message.substr(0, blank), read.MessageSize) ||
      !ParseHex(message.substr(blank + 1), read.MessageHash))
    return false;
  read.Result = result;
  read.MidLine = mid;
  journal = std::move(read);
  return true;
}

std::uint64_t ContinueHash(std::uint64_t hash, std::string_view bytes) {
  for (char byte : bytes) {
    // Without the cast a byte from 80h up could be sign-extended and flip the upper bits of the
    // hash as well.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  return hash;
}

FileFailure Fingerprint(FileServices& files, const std::string& path, std::uint64_t& size,
                        std::uint64_t& hash) {
  FileReader reader(files);
  if (DosCode code = reader.Open(path)) return FailureOf(FileAction::kRead, code, path);
  auto block = std::make_unique_for_overwrite<char[]>(platform::kCopyBlock);
  size = 0;
  hash = kFnvStart;
  for (;;) {
    ReadResult got = reader.Read(block.get(), platform::kCopyBlock);
    // A short read still delivers bytes to count; the loop ends at a read of none.
    if (got.code != platform::kOk && got.code != platform::kShortRead)
      return FailureOf(FileAction::kRead, got.code, path);
    hash = ContinueHash(hash, std::string_view(block.get(), got.done));
    size += got.done;
    if (got.done == 0) return {};
  }
}

bool HoldsWholeLine(FileServices& files, const std::string& path, std::string_view line) {
  FileReader reader(files);
  if (line.empty() || reader.OpenOwn(path) != platform::kOk) return false;
  // The line with the line end before it and the CR after it; the file's start counts as a
  // line end. What may begin a match is kept from one block to the next.
  std::string wanted(1, '\n');
  wanted.append(line).push_back('\r');
  std::string window = "\n";
  auto block = std::make_unique_for_overwrite<char[]>(platform::kCopyBlock);
  for (;;) {
    ReadResult got = reader.Read(block.get(), platform::kCopyBlock);
    if (got.code != platform::kOk && got.code != platform::kShortRead) return false;
    // The end without a match: a last line that lacks its CR does not count.
    if (got.done == 0) return false;
    window.append(block.get(), got.done);
    if (window.find(wanted) != std::string::npos) return true;
    // Keeps one byte less than `wanted`, the most that a match cut by the block's end can have so
    // far: for "MID: a", eight bytes with LF and CR, the last seven stay.
    window.erase(0, window.size() - std::min(window.size(), wanted.size() - 1));
  }
}

FileFailure WriteJournal(FileServices& files, const std::string& path, const Journal& journal) {
  FileWriter writer(files);
  if (DosCode code = writer.Create(path)) return FailureOf(FileAction::kCreate, code, path);
  writer.Write(JournalText(journal));
  DosCode synced = writer.Sync();
  // Close runs even after a failed sync; the sync's code is then the one reported.
  DosCode closed = writer.Close();
  if (DosCode code = synced ? synced : closed) return FailureOf(FileAction::kWrite, code, path);
  // The file's bytes are synced first, then the directory that holds its name. A failure here
  // leaves the written journal in place.
  std::string directory = RemoveBackslash(DirectoryPart(path));
  return FailureOf(FileAction::kSyncDirectory, files.SyncDirectory(directory), directory);
}

bool ReadJournal(FileServices& files, const std::string& path, Journal& journal) {
  FileReader reader(files);
  if (reader.OpenOwn(path) != platform::kOk) return false;
  // One byte above the limit, so a file of 4097 bytes or more is noticed instead of being parsed
  // by its first 4096.
  std::string text(kJournalLimit + 1, '\0');
  ReadResult got = reader.Read(text.data(), text.size());
  if (got.code != platform::kOk && got.code != platform::kShortRead) return false;
  if (got.done > kJournalLimit) return false;
  text.resize(got.done);
  return ParseJournal(text, journal);
}

}  // namespace korvaxi
