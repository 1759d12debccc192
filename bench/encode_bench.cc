// EncodeAttachment on a 256 MiB file against `base64 -w 72 FILE > OUT` on the same file.
// Run: encode_bench [--benchmark_repetitions=N]; both lines report bytes per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "encode/attachment.h"
#include "support/dos_drive.h"
#include "support/virtual_terminal.h"

namespace korvaxi {
namespace {

// A multiple of 8, so the fill loop in Drive writes random data up to the last byte and leaves no
// zero tail.
constexpr std::size_t kFileSize = std::size_t{256} << 20;

// One drive with the 256 MiB input, shared by both benchmarks and removed at exit.
testing::DosDrive& Drive() {
  static testing::DosDrive drive;
  // The initialiser runs once, on the first call, so later repetitions reuse the file. Both
  // benchmarks call Drive before their loop, which keeps the writing out of the measured time.
  static const bool written = [] {
    drive.dir().MakeDir("TEMP");
    std::string bytes(kFileSize, '\0');
    // The fixed seed gives the same input on every run, so results can be compared.
    std::mt19937_64 random(1);
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      std::uint64_t value = random();
      std::memcpy(&bytes[i], &value, 8);
    }
    drive.dir().Write("INPUT.BIN", bytes);
    return true;
  }();
  (void)written;
  return drive;
}

void BM_EncodeAttachment(benchmark::State& state) {
  testing::DosDrive& drive = Drive();
  FileServices files(drive.fs());
  platform::VirtualTerminal terminal;
  Screen screen(terminal);
  DialogColours colours;
  Settings settings;
  settings.TempDir = "C:\\TEMP";
  for (auto _ : state) {
    EncodeContext context{files, screen, terminal, colours, settings, "C:\\TEMP\\KVXMA1.TMP"};
    ErrorCode error =
        ErrorOf(EncodeAttachment(context, ChosenFile{"C:\\INPUT.BIN", "INPUT.BIN", kFileSize}));
    if (error != ErrorCode::kNone) state.SkipWithError("EncodeAttachment failed");
  }
  // Counts the input bytes, not the longer base64 text, so both rates share one measure.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_Base64Command(benchmark::State& state) {
  testing::DosDrive& drive = Drive();
  std::string command = "base64 -w 72 '" + drive.Host("INPUT.BIN").string() + "' > '" +
                        drive.Host("TEMP/BASE64.OUT").string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("base64 failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

// Wall time is what makes the two comparable: base64 runs in a child process, whose CPU time this
// process's own clock would miss.
BENCHMARK(BM_EncodeAttachment)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Base64Command)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace korvaxi

BENCHMARK_MAIN();
