#include "run/size_warning.h"

#include "mail/message_size.h"
#include "run/run_context.h"
#include "select/selector_boxes.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

}  // namespace

std::string MegabyteText(std::uint64_t bytes, bool round_up) {
  const std::uint64_t up = round_up ? 1 : 0;
  if (bytes >= 10 * kMegabyte) {
    return NumberText(static_cast<std::int64_t>(bytes / kMegabyte + (bytes % kMegabyte ? up : 0)));
  }
  const std::uint64_t tenths = (bytes * 10 + up * (kMegabyte - 1)) / kMegabyte;
  // Just below ten, rounded up, is the whole number it then is.
  if (tenths >= 100) return "10";
  return NumberText(static_cast<std::int64_t>(tenths / 10)) + "," +
         NumberText(static_cast<std::int64_t>(tenths % 10));
}

std::string SizeQuestion(std::uint64_t message_bytes, std::uint64_t limit_kb) {
  // A limit under a tenth of a megabyte shows as "0,1": "0,0" would read as no size at all.
  const std::uint64_t limit_bytes = limit_kb * 1024;
  const bool under_a_tenth = limit_bytes * 10 < kMegabyte;
  return "Die Nachricht wird " + MegabyteText(message_bytes, true) +
         " MB gro\xE1 (h\x94"
         "chstens " +
         MegabyteText(limit_bytes, under_a_tenth) +
         " MB sind eingestellt).\nTrotzdem senden? (J/N)";
}

bool SendDespiteSize(RunContext& run) {
  const MessageSize& size = run.state.Choice.Size;
  const std::uint64_t limit_kb = run.settings.MaxSizeKb;
  if (!size.Known || limit_kb == 0) return true;
  const std::uint64_t bytes = size.With(PartBytes(run.state.Choice.Attached.Files));
  if (bytes <= limit_kb * 1024) return true;
  // Once the input has ended nobody can answer: the message goes as it always went on Esc.
  return Confirm(run.screen, run.colours, SizeQuestion(bytes, limit_kb)) ||
         NobodyToAnswer(run.screen);
}

}  // namespace korvaxi
