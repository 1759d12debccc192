// One whole run over an XP directory in which the fuzzer's input is one of the files the
// program reads: XP's message (header rewriting and body conversion), KORVAXI.INI,
// XPOINT.COL, an earlier result in the import directory (AUTOEXEC/BOXA.IPS) or the delivery
// journal (TEMP/KVXJRNL.TMP). Whatever the input, the run ends with exit code 0, an earlier
// result stays byte for byte in front of what the run adds, and XP's message is either
// delivered whole (LEN true) or kept as it was: never both missing. It may go without a new
// delivery only where a journal notes it delivered: its true size and fingerprint (worked out
// here on their own) and, in the journal's current format, a place in the earlier result with
// the fingerprint of the bytes there; in the first format a MID line that the earlier result
// holds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/fs/fingerprint.h"
#include "platform/fs/host_file_system.h"
#include "platform/terminal/exit_chain.h"
#include "run/run.h"
#include "support/forwarding_file_system.h"
#include "support/virtual_terminal.h"

#ifndef KORVAXI_FUZZ_INPUT
#error "KORVAXI_FUZZ_INPUT names the file the input becomes"
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIni =
    "SOURCEDIR=C:\\FILES\r\nAUTOEXECDIR=C:\\AUTOEXEC\r\nXPTEMPDIR=C:\\TEMP\r\n"
    "MIME:TXT=text/plain\r\n";
constexpr std::string_view kColours = "Dialog=112 113 31 127\r\n";
constexpr std::string_view kMessage =
    "EMP: ann@example.org\r\nMID: a1@box.example\r\nLEN: 6\r\nX-XP-BOX: BOXA\r\n\r\nHallo\r\n";
// The earlier result beside a journal: one message, with the MID line a journal may name.
constexpr std::string_view kSeenMid = "MID: kvxm1.2345678@box.example";
constexpr std::string_view kEarlierResult =
    "EMP: ann@example.org\r\nMID: kvxm1.2345678@box.example\r\nLEN: 6\r\n\r\nHallo\r\n";

const fs::path& Root() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "korvaxi-fuzz-XXXXXX").string();
    fs::path made = mkdtemp(pattern.data());
    std::atexit([] { fs::remove_all(Root()); });
    return made;
  }();
  return root;
}

// The host's files without waiting for the disk: nothing here needs to outlive a crash.
class WithoutSync : public korvaxi::testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  DosCode Sync(Handle) override { return korvaxi::platform::kOk; }
  DosCode SyncDirectory(std::string_view) override { return korvaxi::platform::kOk; }
};

void Write(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), bytes.size());
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// No line of the body begins with "--" and the boundary but the boundary lines themselves,
// and the closing line ends the message. Lines end as many MIME readers end them: at CR LF,
// and at a bare CR or LF as well.
void CheckBoundaryLines(const std::string& header, const std::string& body) {
  std::size_t at = header.find("\r\nX-XP-Boundary: ");
  if (at == std::string::npos) return;
  at += 17;
  const std::string opening = "--" + header.substr(at, header.find("\r\n", at) - at);
  const std::string closing = opening + "--";
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t stop = body.find_first_of("\r\n", start);
    if (stop == std::string::npos) stop = body.size();
    std::string_view line(body.data() + start, stop - start);
    std::size_t next = stop + 1;
    if (body.compare(stop, 2, "\r\n") == 0) next = stop + 2;
    bool last = next >= body.size();
    if (line.substr(0, opening.size()) == opening && line != opening && !(last && line == closing))
      Fail("a body line begins with the boundary");
    start = next;
  }
}

std::string Hex(std::uint64_t value) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
  return hex;
}

// The journal line with the size and the fingerprint of `message`: FNV-1a in the first
// format, XXH3 in the current one.
std::string FingerprintLine(std::string_view message, bool first_format) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char byte : message) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  if (!first_format) hash = korvaxi::platform::FingerprintOf(message);
  return "message=" + std::to_string(message.size()) + " " + Hex(hash) + "\r\n";
}

constexpr std::string_view kFirstFormat = "KORVAXI journal 1\r\n";

// Whether a journal of the current format names a place in the earlier result and the
// fingerprint of the header there that the earlier result holds.
bool PlaceHolds(std::string_view journal) {
  unsigned long long offset = 0, length = 0, size = 0, hash = 0;
  std::size_t at = journal.find("\r\ndelivered=");
  std::size_t header = journal.find("\r\nheader=");
  if (at == std::string_view::npos || header == std::string_view::npos) return false;
  std::string lines(journal.substr(at));
  if (std::sscanf(lines.c_str(), "\r\ndelivered=%llu %llu", &offset, &length) != 2) return false;
  lines = journal.substr(header);
  if (std::sscanf(lines.c_str(), "\r\nheader=%llu %llx", &size, &hash) != 2) return false;
  return offset <= kEarlierResult.size() && length <= kEarlierResult.size() - offset &&
         size <= length &&
         korvaxi::platform::FingerprintOf(kEarlierResult.substr(offset, size)) == hash;
}

// Whether `journal` holds at least the true fingerprint of `message` and what proves the
// delivery in the earlier result: without both, no run may take the message for delivered.
bool MayNoteDelivered(std::string_view journal, std::string_view message) {
  if (journal.substr(0, kFirstFormat.size()) == kFirstFormat)
    return journal.find(FingerprintLine(message, true)) != std::string_view::npos &&
           journal.find("mid=" + std::string(kSeenMid) + "\r\n") != std::string_view::npos;
  return journal.find(FingerprintLine(message, false)) != std::string_view::npos &&
         PlaceHolds(journal);
}

// Whether `journal` is exactly the one a run writes for `message` delivered as the earlier
// result, in either format: then the message must not be sent again.
bool NotesDelivered(std::string_view journal, std::string_view message) {
  const std::string result = "result=C:\\AUTOEXEC\\BOXA.IPS\r\n";
  if (journal == std::string(kFirstFormat) + result + "mid=" + std::string(kSeenMid) + "\r\n" +
                     FingerprintLine(message, true))
    return true;
  std::string_view header = kEarlierResult.substr(0, kEarlierResult.find("\r\n\r\n") + 4);
  return journal == "KORVAXI journal 2\r\n" + result + FingerprintLine(message, false) +
                        "delivered=0 " + std::to_string(kEarlierResult.size()) +
                        "\r\nheader=" + std::to_string(header.size()) + " " +
                        Hex(korvaxi::platform::FingerprintOf(header)) + "\r\n";
}

// LEN of a delivered file, checked against the bytes after its header's empty line.
void CheckDelivered(const std::string& bytes) {
  std::size_t end = bytes.find("\r\n\r\n");
  if (bytes.rfind("\r\n\r\n", 0) == 0) end = 0;  // a message whose first line is empty
  if (end == std::string::npos) return;
  std::string header = "\r\n" + bytes.substr(0, end + 2);
  std::size_t len = header.find("\r\nLEN: ");
  if (len == std::string::npos) return;
  std::size_t value_end = header.find("\r\n", len + 7);
  std::string value = header.substr(len + 7, value_end - len - 7);
  if (value != std::to_string(bytes.size() - end - 4)) Fail("LEN is not the body's size");
  CheckBoundaryLines(header, bytes.substr(end + 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path xp = Root() / "xp";
  fs::remove_all(xp);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view target = KORVAXI_FUZZ_INPUT;
  Write(xp / "KORVAXI.INI", target == "KORVAXI.INI" ? input : kIni);
  Write(xp / "XPOINT.COL", target == "XPOINT.COL" ? input : kColours);
  Write(xp / "TEMP/KVXMMSG.TMP", target == "KVXMMSG.TMP" ? input : kMessage);
  Write(xp / "FILES/NOTE.TXT", "a note\r\n");
  Write(xp / "BOXA.PP", "MID: a1@box.example\r\n");
  fs::create_directories(xp / "AUTOEXEC");
  std::string earlier;
  if (target == "AUTOEXEC/BOXA.IPS") earlier = input;
  if (target == "TEMP/KVXJRNL.TMP") {
    earlier = kEarlierResult;
    Write(xp / "TEMP/KVXJRNL.TMP", input);
  }
  if (!earlier.empty()) Write(xp / "AUTOEXEC/BOXA.IPS", earlier);
  const std::string message = Read(xp / "TEMP/KVXMMSG.TMP");

  int exit_code = -1;
  {
    auto host =
        korvaxi::platform::MakeHostFileSystem({.drives = {{'C', xp.string(), true}},
                                               .program_file = (xp / "KORVAXI.EXE").string(),
                                               .current_directory = xp.string()});
    WithoutSync files(*host);
    korvaxi::platform::VirtualTerminal terminal;
    terminal.interactive = false;
    korvaxi::platform::ExitChain exits;
    exit_code = korvaxi::RunKorvaxi(files, terminal, exits);
  }
  if (exit_code != 0) Fail("exit code");

  bool delivered = false;
  for (const auto& entry : fs::recursive_directory_iterator(xp)) {
    if (entry.path().extension() != ".IPS") continue;
    std::string bytes = Read(entry.path());
    if (entry.path() == xp / "AUTOEXEC/BOXA.IPS" && !earlier.empty()) {
      if (bytes.compare(0, earlier.size(), earlier) != 0) Fail("the earlier result was changed");
      bytes.erase(0, earlier.size());
      if (bytes.empty()) continue;
    }
    delivered = true;
    CheckDelivered(bytes);
  }
  bool kept = fs::exists(xp / "TEMP/KVXMMSG.TMP");
  if (kept && Read(xp / "TEMP/KVXMMSG.TMP") != message) Fail("the message was changed");
  bool journal = target == "TEMP/KVXJRNL.TMP";
  if (!kept && !delivered && !(journal && MayNoteDelivered(input, message)))
    Fail("the message is gone and nothing was delivered");
  if (delivered && journal && NotesDelivered(input, message))
    Fail("a message noted as delivered was sent again");
  if (fs::exists(xp / "TEMP/KVXJRNL.TMP")) Fail("a journal was left behind");
  return 0;
}
