// The body of XP's message on its way into the text part: the character set conversions and
// the renaming of an old multipart message's boundary lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "files/file_reader.h"
#include "files/file_writer.h"
#include "run/conversion_rules.h"
#include "run/run_state.h"

namespace korvaxi {

/// The treatment that `ConvChar` and what the header declared call for.
BodyTreatment TreatmentFor(const Settings& settings, const RunState& state);

/// Copies the rest of the message (the body) from `reader` to `writer`, line by line, as
/// `TreatmentFor` says, up to an old multipart message's closing line; shows each delivered
/// line to `state.Read.BodyLines` and notes text after a 1Ah byte.
void ConvertBody(FileReader& reader, FileWriter& writer, const Settings& settings, RunState& state);

}  // namespace korvaxi
