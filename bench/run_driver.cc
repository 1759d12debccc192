// The whole program over the host's files, with keys from the command line in place of a
// person, so that a benchmark can time a run from the first selector screen to the
// delivered message. The notice pause after each encoded file is counted, not slept.
//
// Run: bench_run XPDIR KEY...   (in XPDIR, with KORVAXI_DRIVES as for the program)
// XPDIR holds KORVAXI.INI as the program's own directory would. A KEY is one of end, home,
// up, down, enter, esc. Prints the peak resident set size in KiB on standard error.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/fs/host_file_system.h"
#include "platform/terminal/exit_chain.h"
#include "run/run.h"
#include "screen/screen.h"
#include "support/virtual_terminal.h"

namespace {

const std::map<std::string_view, std::uint16_t> kKeys = {
    {"end", korvaxi::kKeyEnd},   {"home", korvaxi::kKeyHome},   {"up", korvaxi::kKeyUp},
    {"down", korvaxi::kKeyDown}, {"enter", korvaxi::kKeyEnter}, {"esc", korvaxi::kKeyEsc},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench_run XPDIR KEY...\n", stderr);
    return 2;
  }
  korvaxi::platform::VirtualTerminal terminal;
  for (int i = 2; i < argc; ++i) {
    auto key = kKeys.find(argv[i]);
    if (key == kKeys.end()) {
      std::fprintf(stderr, "bench_run: unknown key %s\n", argv[i]);
      return 2;
    }
    terminal.keys.push_back(key->second);
  }
  std::string xp_dir = argv[1];
  std::string drive_map_problem;
  auto options = korvaxi::platform::HostOptionsFromEnvironment(argv[0], drive_map_problem);
  if (!drive_map_problem.empty())
    std::fprintf(stderr, "bench_run: %s\n", drive_map_problem.c_str());
  options.current_directory = xp_dir;
  options.program_file = xp_dir + "/korvaxi";
  auto fs = korvaxi::platform::MakeHostFileSystem(std::move(options));
  korvaxi::platform::ExitChain exits;
  korvaxi::RunKorvaxi(*fs, terminal, exits);
  exits.Run();
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "peak RSS %ld KiB\n", usage.ru_maxrss);
  return 0;
}
