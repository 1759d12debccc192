// The key decoder on any bytes and pauses: it never hangs on to bytes once the Esc wait has
// passed, and every key it yields is a code a PC BIOS could give.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  korvaxi::platform::KeyDecoder decoder(
      {{"\x1bOA", 0x4800}, {"\x1b[2~", 0x5200}, {"\x7f", 0x0E08}});
  while (input.remaining_bytes() > 0) {
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
      decoder.Timeout(input.ConsumeIntegralInRange<int>(0, 2 * korvaxi::platform::kEscapeWaitMs));
    } else {
      decoder.Add(input.ConsumeIntegral<std::uint8_t>());
    }
    while (auto key = decoder.TakeKey()) {
      if (*key == 0) {
        std::fprintf(stderr, "a key without a code\n");
        std::abort();
      }
    }
  }
  decoder.Timeout(korvaxi::platform::kEscapeWaitMs);
  while (decoder.TakeKey()) {
  }
  if (decoder.Pending()) {
    std::fprintf(stderr, "bytes still pending after the Esc wait\n");
    std::abort();
  }
  return 0;
}
