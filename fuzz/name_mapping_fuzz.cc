// Host names as DOS sees them: the DOS form never holds what a DOS path would change, it
// leads back to the same host name, folding is stable, and the 8.3 forms of a directory are
// valid and unique.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/dos_names.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvaxi::platform;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The input is one directory's names, separated by '/' (which no host name holds).
  std::vector<std::string> dos_names;
  while (!input.empty()) {
    std::size_t cut = input.find('/');
    std::string_view host = input.substr(0, cut);
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    if (host.empty() || host == "." || host == "..") continue;
    std::string dos = HostNameToDos(host);
    for (unsigned char ch : dos) {
      if (ch < 0x20 || ch == 0x7F ||
          std::string_view("\\:*?\"<>|").find(static_cast<char>(ch)) != std::string_view::npos)
        Fail("a DOS form holds a character the path code would change");
    }
    if (dos.find(static_cast<char>(korvaxi::kStandIn)) == std::string::npos &&
        DosNameToHost(dos) != host)
      Fail("a DOS form without stand-ins leads to another host name");
    if (FoldName(FoldName(dos)) != FoldName(dos)) Fail("folding is not stable");
    MatchesLongPattern(dos, dos);
    MatchesShortPattern(dos, dos);
    dos_names.push_back(dos);
  }
  std::vector<std::string> shorts = ShortForms(dos_names);
  if (shorts.size() != dos_names.size()) Fail("one 8.3 form per name");
  std::set<std::string> folded;
  for (const std::string& name : shorts) {
    if (!IsValidShortName(name)) Fail("an 8.3 form that is no valid 8.3 name");
    if (!folded.insert(FoldName(name)).second) Fail("two entries share an 8.3 form");
    if (!MatchesShortPattern("*.*", name)) Fail("*.* misses an 8.3 form");
  }
  return 0;
}
