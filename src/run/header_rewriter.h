// XP's header on its way into the header of the new multipart message.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "files/file_reader.h"
#include "files/file_writer.h"
#include "platform/terminal/id_source.h"
#include "platform/terminal/terminal.h"
#include "run/run_state.h"

namespace korvaxi {

/// What `RewriteHeader` met.
enum class HeaderResult {
  kRewritten,  ///< the header was rewritten (see `MessageHeader::Ended`)
  kBinary,     ///< a "TYP: BIN" line: the message is refused
};

/// Reads the header from `reader` up to and including its empty line and writes the new
/// header to `writer`; sets the header facts in `state`. The new message-ID comes from
/// `ids`.
HeaderResult RewriteHeader(FileReader& reader, FileWriter& writer, const Settings& settings,
                           RunState& state, platform::IdSource& ids);

/// The new MID line for `old_line`, with the old line's text from its last "@" on: "MID: kvxm",
/// a number of up to five digits, ".", a number of seven, both taken from a fingerprint of
/// `ids`, which counts the ID as taken.
std::string NewMidLine(std::string_view old_line, platform::IdSource& ids);

/// The boundary named in a multipart content type line; empty when it names none.
std::string BoundaryParameter(std::string_view line);

/// Whether `name` can name a box: one to eight characters of a plain file name.
bool IsPlainBoxName(std::string_view name);

/// Tells the user on the console that binary messages are refused and waits for a key.
void RefuseBinaryMessage(platform::Terminal& terminal);

}  // namespace korvaxi
