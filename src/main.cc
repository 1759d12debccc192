// The program's entry: a run over the host's files and terminal.
#include <cstdio>
#include <string_view>

#include "platform/fs/host_file_system.h"
#include "platform/fs/scratch_files.h"
#include "platform/terminal/exit_chain.h"
#include "platform/terminal/host_terminal.h"
#include "platform/terminal/terminal_signals.h"
#include "run/run.h"
#include "run/version.h"

namespace {

constexpr const char* kUsage =
    KORVAXI_BANNER "\n"
    "Adds file attachments to the outgoing message of XP.\n"
    "\n"
    "Usage: korvaxi\n"
    "  XP starts the program in its own directory after leaving KVXMMSG.TMP in its\n"
    "  temporary directory. KORVAXI.INI beside the program names the directories.\n"
    "  The finished message goes to <box>.IPS in XP's import directory.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Environment: KORVAXI_DRIVES maps DOS drive letters to host directories,\n"
    "  e.g. C=/;D=/media/stick;A=/srv/floppy,8.3 (default: C=/).\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts(KORVAXI_BANNER);
      return 0;
    }
  }
  auto fs = korvaxi::platform::MakeHostFileSystem(
      korvaxi::platform::HostOptionsFromEnvironment(argc > 0 ? argv[0] : "korvaxi"));
  auto terminal = korvaxi::platform::MakeHostTerminal();
  korvaxi::platform::ExitChain exits;
  // A run ended by a signal leaves none of its work files behind.
  korvaxi::platform::SetFatalSignalCleanup(&korvaxi::platform::RemoveScratchFilesNow);
  korvaxi::RunKorvaxi(*fs, *terminal, exits);
  exits.Run();
  return 0;
}
