// The program's entry: the options of the host build, then a run over the host's files and
// terminal.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/fs/host_file_system.h"
#include "platform/fs/posix_file_system.h"
#include "platform/fs/scratch_files.h"
#include "platform/terminal/exit_chain.h"
#include "platform/terminal/host_terminal.h"
#include "platform/terminal/terminal_signals.h"
#include "run/run.h"
#include "run/version.h"
#include "text/cp437.h"
#include "text/terminal_safe.h"
#include "text/text_helpers.h"

namespace {

constexpr const char* kUsage =
    "Adds file attachments to the outgoing message of XP.\n"
    "\n"
    "Usage: korvaxi\n"
    "  XP starts the program in its own directory after leaving KVXMMSG.TMP in its\n"
    "  temporary directory. KORVAXI.INI beside the program names the directories.\n"
    "  The finished message goes to <box>.IPS in XP's import directory.\n"
    "\n"
    "  -h, --help        show this text\n"
    "  -V, --version     show the version\n"
    "  --dos-path DIR    show the DOS path of the host directory DIR under the drive\n"
    "                    map, as KORVAXI.INI names directories\n"
    "\n"
    "Environment: KORVAXI_DRIVES maps DOS drive letters to host directories,\n"
    "  e.g. C=/;D=/media/stick;A=/srv/floppy,8.3 (default: C=/).\n"
    "\n"
    "Exit status: 0 when the program ran, 2 for an unknown option, 1 when DIR has no\n"
    "  DOS path.\n"
    "More in the manual page korvaxi(1).\n";

// Exit status of a command line the program does not understand.
constexpr int kUsageError = 2;
// Exit status when the help or version text cannot be written.
constexpr int kOutputError = 1;

// Exit status when the directory of --dos-path has no DOS path.
constexpr int kNoDosPath = 1;
constexpr std::string_view kDosPathOption = "--dos-path";

enum class Request { kRun, kHelp, kVersion, kDosPath, kUsageError };

struct CommandLine {
  Request request = Request::kRun;
  std::string_view unknown;    ///< the argument that is no option of ours
  std::string_view directory;  ///< the host directory of --dos-path
};

// The option `arg` names, and the directory that --dos-path takes from its own argument
// ("--dos-path=DIR") or from the next one.
Request RequestOf(std::string_view arg, int argc, char** argv, int& i, std::string_view& dir) {
  if (arg == "-h" || arg == "--help") return Request::kHelp;
  if (arg == "-V" || arg == "--version") return Request::kVersion;
  if (arg.starts_with(kDosPathOption) && arg.size() > kDosPathOption.size() &&
      arg[kDosPathOption.size()] == '=') {
    dir = arg.substr(kDosPathOption.size() + 1);
    return Request::kDosPath;
  }
  if (arg != kDosPathOption || i + 1 >= argc) return Request::kUsageError;
  dir = argv[++i];
  return Request::kDosPath;
}

// Arguments that begin with a dash are options; any other argument is ignored, as XP may
// pass one. An option we do not know wins over the others, so nothing runs on a typo.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.empty() || arg[0] != '-') continue;
    std::string_view directory;
    Request request = RequestOf(arg, argc, argv, i, directory);
    if (request == Request::kUsageError) return {request, arg, {}};
    if (line.request == Request::kRun) line = {request, {}, directory};
  }
  return line;
}

// The exit status after the help or version text: a text that could not be written (on a
// full disk) is a failure, not a success.
int FinishOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  int error = errno;
  std::fprintf(stderr, "korvaxi: cannot write to standard output: %s\n", std::strerror(error));
  return kOutputError;
}

// Host names and settings in these lines may hold escape sequences: they are shown, never
// sent to the terminal.
void PrintDiagnostics(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    std::fprintf(stderr, "korvaxi: %s\n", korvaxi::TerminalSafe(line).c_str());
}

// Prints the DOS path under which the run would reach the host directory `directory`
// (relative to the current one, links resolved), as KORVAXI.INI names directories: in
// capitals, under KORVAXI_DRIVES as it is set.
int PrintDosPath(const char* argv0, std::string_view directory) {
  std::string problem;
  korvaxi::platform::HostFileSystemOptions options =
      korvaxi::platform::HostOptionsFromEnvironment(argv0, problem);
  if (!problem.empty()) PrintDiagnostics({problem});
  std::error_code error;
  std::filesystem::path host = std::filesystem::canonical(std::string(directory), error);
  if (!error && !std::filesystem::is_directory(host, error) && !error)
    error = std::make_error_code(std::errc::not_a_directory);
  std::string dos;
  if (!error) dos = korvaxi::platform::PosixFileSystem(options).DosPathOf(host.string());
  if (error || dos.empty()) {
    std::string why = error ? error.message() : "no drive of KORVAXI_DRIVES holds it";
    PrintDiagnostics({"no DOS path for " + std::string(directory) + ": " + why});
    return kNoDosPath;
  }
  std::printf("%s\n", korvaxi::Cp437TextToUtf8(korvaxi::UpperText(dos)).c_str());
  return FinishOutput();
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = ParseCommandLine(argc, argv);
  switch (line.request) {
    case Request::kHelp:
      std::printf("%s\n%s", KORVAXI_BANNER, kUsage);
      return FinishOutput();
    case Request::kVersion:
      std::puts(KORVAXI_BANNER);
      return FinishOutput();
    case Request::kDosPath:
      return PrintDosPath(argc > 0 ? argv[0] : "korvaxi", line.directory);
    case Request::kUsageError:
      PrintDiagnostics({line.unknown == kDosPathOption
                            ? "--dos-path needs the directory whose DOS path it shows: "
                              "--dos-path DIR"
                            : "unknown option '" + std::string(line.unknown) +
                                  "'; the only options are -h (--help), -V (--version) and "
                                  "--dos-path DIR"});
      return kUsageError;
    case Request::kRun:
      break;
  }
  std::string drive_map_problem;
  auto fs = korvaxi::platform::MakeHostFileSystem(korvaxi::platform::HostOptionsFromEnvironment(
      argc > 0 ? argv[0] : "korvaxi", drive_map_problem));
  auto terminal = korvaxi::platform::MakeHostTerminal();
  korvaxi::platform::ExitChain exits;
  // A run ended by a signal leaves none of its work files behind.
  korvaxi::platform::SetFatalSignalCleanup(&korvaxi::platform::RemoveScratchFilesNow);
  std::vector<std::string> diagnostics;
  korvaxi::RunKorvaxi(*fs, *terminal, exits, diagnostics);
  exits.Run();
  terminal.reset();
  // Only now, with the terminal given back, can the lines be read below the banner: a line
  // written before the screen was drawn is lost on a terminal without an alternate screen.
  // The drive map's problem comes first, as it may explain the others.
  if (!drive_map_problem.empty()) diagnostics.insert(diagnostics.begin(), drive_map_problem);
  PrintDiagnostics(diagnostics);
  return 0;
}
