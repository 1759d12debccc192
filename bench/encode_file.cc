// One file encoded into its part file by the program's own encoder, over the host's files:
// the first step of the attachment floor that bench/compare.sh times beside the whole run.
//
// Run: encode_file FILE PART   (DOS paths, with KORVAXI_DRIVES as for the program)
#include <cstdio>
#include <string>

#include "encode/attachment.h"
#include "platform/fs/host_file_system.h"
#include "screen/screen.h"
#include "support/virtual_terminal.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: encode_file FILE PART\n", stderr);
    return 2;
  }
  std::string drive_map_problem;
  auto options = korvaxi::platform::HostOptionsFromEnvironment(argv[0], drive_map_problem);
  if (!drive_map_problem.empty()) {
    std::fprintf(stderr, "encode_file: %s\n", drive_map_problem.c_str());
    return 1;
  }
  auto fs = korvaxi::platform::MakeHostFileSystem(std::move(options));
  korvaxi::FileServices files(*fs);
  korvaxi::platform::VirtualTerminal terminal;
  korvaxi::Screen screen(terminal);
  korvaxi::DialogColours colours;
  korvaxi::Settings settings;
  korvaxi::EncodeContext context{files, screen, terminal, colours, settings, argv[2]};
  std::string path = argv[1];
  std::string name = path.substr(path.find_last_of('\\') + 1);
  korvaxi::platform::EntryInfo info;
  if (fs->Stat(path, info) != korvaxi::platform::kOk) {
    std::fprintf(stderr, "encode_file: no file %s\n", argv[1]);
    return 1;
  }
  korvaxi::EncodeResult result =
      korvaxi::EncodeAttachment(context, korvaxi::ChosenFile{path, name, info.size});
  return result == korvaxi::EncodeResult::kAttached ? 0 : 1;
}
