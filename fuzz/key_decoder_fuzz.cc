// The key decoder on any bytes and pauses: it never hangs on to bytes once the Esc wait has
// passed, and every input it yields is a key with a code, a mouse report or a paste.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  korvaxi::platform::KeyDecoder decoder(
      {{"\x1bOA", 0x4800}, {"\x1b[2~", 0x5200}, {"\x7f", 0x0E08}});
  while (input.remaining_bytes() > 0) {
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
      decoder.Timeout(input.ConsumeIntegralInRange<int>(0, 2 * korvaxi::platform::kEscapeWaitMs));
    } else if (input.ConsumeBool()) {
      decoder.Add(input.ConsumeIntegral<std::uint8_t>());
    } else {
      // A whole read at once, as the terminal hands it over.
      std::string read = input.ConsumeRandomLengthString(64);
      decoder.AddRead(reinterpret_cast<const std::uint8_t*>(read.data()), read.size());
    }
    while (auto taken = decoder.TakeInput()) {
      if (taken->key == 0 && !taken->mouse && !taken->paste) {
        std::fprintf(stderr, "an input that is neither key, mouse report nor paste\n");
        std::abort();
      }
    }
  }
  decoder.Timeout(korvaxi::platform::kPasteQuietMs);
  decoder.Timeout(korvaxi::platform::kEscapeWaitMs);
  while (decoder.TakeInput()) {
  }
  if (decoder.Pending()) {
    std::fprintf(stderr, "bytes still pending after the Esc wait\n");
    std::abort();
  }
  return 0;
}
