// XP's header on its way into the header of the new multipart message.
#pragma once

#include <random>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "files/file_reader.h"
#include "files/file_writer.h"
#include "platform/terminal/terminal.h"
#include "run/run_state.h"

namespace korvaxi {

/// What `RewriteHeader` met.
enum class HeaderResult {
  kRewritten,  ///< the header was rewritten (see `RunState::HeaderEnded`)
  kBinary,     ///< a "TYP: BIN" line: the message is refused
};

/// Reads the header from `reader` up to and including its empty line and writes the new
/// header to `writer`; sets the header facts in `state`. `random` draws the new message-ID.
HeaderResult RewriteHeader(FileReader& reader, FileWriter& writer, const Settings& settings,
                           RunState& state, std::mt19937& random);

/// The new MID line for `old_line`, with the old line's text from its last "@" on.
std::string NewMidLine(std::string_view old_line, std::mt19937& random);

/// The boundary named in a multipart content type line; empty when it names none.
std::string BoundaryParameter(std::string_view line);

/// Whether `name` can name a box: one to eight characters of a plain file name.
bool IsPlainBoxName(std::string_view name);

/// Tells the user on the console that binary messages are refused and waits for a key.
void RefuseBinaryMessage(platform::Terminal& terminal);

}  // namespace korvaxi
