// The question at Esc when the message would be larger than MAXSIZE allows.
#pragma once

#include <cstdint>
#include <string>

namespace korvaxi {

struct RunContext;

/// `bytes` in megabytes (1024 * 1024 bytes) as the question shows them: below 10 with one
/// decimal after a comma ("4,2"), else whole; rounded up or down.
std::string MegabyteText(std::uint64_t bytes, bool round_up);

/// The question for a message of `message_bytes` under a limit of `limit_kb` kilobytes, two
/// lines; the message's size is rounded up and the limit down, so the first shows larger,
/// but a limit under a tenth of a megabyte shows as "0,1" rather than none.
std::string SizeQuestion(std::uint64_t message_bytes, std::uint64_t limit_kb);

/// Whether the message may go as it is: true when it is within MAXSIZE (or there is none),
/// or when the user answers the question with J, or when the input has ended and nobody is
/// left to answer; false sends the user back to the files.
bool SendDespiteSize(RunContext& run);

}  // namespace korvaxi
