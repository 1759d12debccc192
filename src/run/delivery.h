// The last steps of a run: the part files joined to the text, the box found, the header with
// the true LEN line, the message put into the import directory; or XP's message kept.
#pragma once

#include <string_view>

namespace korvaxi {

struct RunContext;

/// Joins the attachments' part files to the text: each one that can be read, with its size,
/// goes into `Parts`, to follow the text in the message; false when one cannot be measured.
bool JoinParts(RunContext& run);
/// Finds the box from the *.PP files when the message named none; false when none is found.
bool FindBoxName(RunContext& run);
/// Writes the header with the true LEN line; false when it could not be written.
bool WriteLengthHeader(RunContext& run);
/// Puts the finished message into the import directory as <BoxName>.IPS, after an earlier
/// result that is still there, and removes XP's message; false when the message stays.
bool DeliverMessage(RunContext& run);

/// Tells the user on the console why the message stays where it is, keeps it, waits for a key.
void KeepMessage(RunContext& run, std::string_view reason);

}  // namespace korvaxi
