// An XP directory in a real temporary directory, drive C:, and helpers to run the program on
// it and to read back what it delivered.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/fs/host_file_system.h"
#include "platform/terminal/exit_chain.h"
#include "run/run.h"
#include "support/temp_dir.h"
#include "support/virtual_terminal.h"

namespace korvaxi::testing {

inline constexpr std::uint16_t kDown = 0x5000;
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kSpace = 0x3920;
inline constexpr std::uint16_t kTypedJ = 0x246A;

/// The usual configuration: selector in C:\FILES, import C:\AUTOEXEC, temp C:\TEMP.
inline std::string Ini(std::string_view conv_char = "NO", std::string_view extra = "") {
  return "SOURCEDIR=C:\\FILES\r\nAUTOEXECDIR=C:\\AUTOEXEC\r\nXPTEMPDIR=C:\\TEMP\r\nCONVCHAR=" +
         std::string(conv_char) + "\r\n" + std::string(extra);
}

/// Lines joined with CR LF, each one ended.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// A usual outgoing message of XP with `body` after the header.
inline std::string Message(std::string_view body = "Hallo Welt\r\n",
                           std::vector<std::string> extra_header = {"X-XP-BOX: BOXA"}) {
  std::vector<std::string> header = {"EMP: ann@example.org", "ABS: bob@box.example", "BET: Test",
                                     "MID: a1b2c3@box.example", "LEN: 12"};
  header.insert(header.end(), extra_header.begin(), extra_header.end());
  header.push_back("");
  return Lines(header) + std::string(body);
}

/// What a run left behind.
struct RunOutcome {
  int exit_code = -1;
  std::string console;
  int key_waits = 0;
  std::vector<std::string> diagnostics;  ///< the lines for standard error
};

class XpDir {
 public:
  explicit XpDir(std::string_view ini = Ini()) {
    if (!ini.empty()) dir_.Write("KORVAXI.INI", ini);
    dir_.MakeDir("TEMP");
    dir_.MakeDir("AUTOEXEC");
    dir_.MakeDir("FILES");
  }

  const ScopedTempDir& dir() const { return dir_; }
  std::filesystem::path Host(std::string_view relative) const { return dir_.path() / relative; }
  void Write(const std::string& relative, std::string_view bytes) const {
    dir_.Write(relative, bytes);
  }
  std::string Read(const std::string& relative) const { return dir_.Read(relative); }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(dir_.path() / relative);
  }
  void SetMessage(std::string_view bytes) const { dir_.Write("TEMP/KVXMMSG.TMP", bytes); }
  std::string MessageFile() const { return dir_.Read("TEMP/KVXMMSG.TMP"); }
  /// The names in a directory below the XP directory, sorted.
  std::vector<std::string> Names(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / relative)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<platform::Host> MakeFileSystem() const {
    return MakeFileSystem("", platform::HostFileSystemOptions{}.lock_wait_ms);
  }
  /// The same with the program (and so KORVAXI.INI) in `program_dir` below the XP
  /// directory, and a lock of the import directory waited for `lock_wait_ms` at most.
  std::unique_ptr<platform::Host> MakeFileSystem(std::string_view program_dir,
                                                 int lock_wait_ms) const {
    return platform::MakeHostFileSystem(
        {.drives = {{'C', dir_.path().string(), true}},
         .program_file = (dir_.path() / program_dir / "KORVAXI.EXE").string(),
         .current_directory = dir_.path().string(),
         .lock_wait_ms = lock_wait_ms});
  }

  /// Runs the program with `keys`, through `fs` when given.
  RunOutcome Run(std::deque<std::uint16_t> keys, platform::Host* fs = nullptr,
                 platform::VirtualTerminal* terminal = nullptr) const {
    auto own_fs = MakeFileSystem();
    platform::VirtualTerminal own_terminal;
    platform::VirtualTerminal& term = terminal ? *terminal : own_terminal;
    term.keys = std::move(keys);
    RunOutcome outcome;
    {
      platform::ExitChain exits;
      outcome.exit_code = RunKorvaxi(fs ? *fs : *own_fs, term, exits, outcome.diagnostics);
    }
    outcome.console = term.console;
    outcome.key_waits = term.key_waits;
    return outcome;
  }

 private:
  ScopedTempDir dir_;
};

/// The characters of one screen row.
inline std::string RowText(const platform::VideoMemory& video, int row) {
  std::string text;
  for (int column = 0; column < platform::kScreenColumns; ++column) {
    text.push_back(static_cast<char>(video.At(column, row).ch));
  }
  return text;
}

/// The characters of the whole screen, one line per row.
inline std::string ScreenText(const platform::VideoMemory& video) {
  std::string text;
  for (int row = 0; row < platform::kScreenRows; ++row) text += RowText(video, row) + "\n";
  return text;
}

/// A delivered message split at the header's empty line.
struct Delivered {
  std::vector<std::string> header;
  std::string body;  ///< every byte after the empty line
  bool complete = false;

  /// The value of the first header line beginning with `name` and ": ".
  std::string Value(std::string_view name) const {
    std::string prefix = std::string(name) + ": ";
    for (const std::string& line : header) {
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return "<none>";
  }
};

/// Splits `bytes` (one message) at its first empty line.
inline Delivered Split(std::string_view bytes) {
  Delivered result;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) break;
    std::string line(bytes.substr(at, end - at));
    at = end + 2;
    if (line.empty()) {
      result.body = std::string(bytes.substr(at));
      result.complete = true;
      return result;
    }
    result.header.push_back(line);
  }
  return result;
}

/// The standard base64 decoding of `text`, line ends skipped.
inline std::string DecodeBase64(std::string_view text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char ch : text) {
    std::size_t value = kAlphabet.find(ch);
    if (value == std::string_view::npos) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

/// XP's usual message and `count` (up to four) files in C:\FILES, listed in this order:
/// a.txt, b.bin, c.txt, d.txt of 100, 137, 174 and 211 bytes of their own letter.
inline void WriteLetterFiles(const XpDir& xp, int count = 4) {
  xp.SetMessage(Message());
  const char* names[] = {"a.txt", "b.bin", "c.txt", "d.txt"};
  for (int k = 0; k < count && k < 4; ++k) {
    std::string path = "FILES/";
    path += names[k];
    xp.Write(path, std::string(100 + 37 * k, static_cast<char>('a' + k)));
  }
}

}  // namespace korvaxi::testing
