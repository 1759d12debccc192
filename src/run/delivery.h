// The last steps of a run: the part files joined to the text, the box found, the header with
// the true LEN line, the message put into the import directory; or XP's message kept.
#pragma once

#include <string_view>

#include "mail/message_size.h"
#include "run/file_failure.h"

namespace korvaxi {

struct RunContext;

/// Joins the attachments' part files to the text: each one that can be read, with its size,
/// goes into `Parts`, to follow the text in the message; what failed when one cannot be
/// read or measured.
FileFailure JoinParts(RunContext& run);
/// Finds the box from the *.PP files when the message named none; false when none is found.
bool FindBoxName(RunContext& run);
/// Whether <BoxName>.TMP or <BoxName>.IPS would be one of the run's own files, as when the
/// import directory is the temporary directory and the box is named KVXHEAD1.
bool TargetIsOwnFile(RunContext& run);
/// What the delivered message weighs beside its part files, from the header's and the text's
/// work files as XP's message left them; not `Known` when they cannot be read.
MessageSize MeasureMessage(RunContext& run);
/// Writes the header with the true LEN line; what failed when it could not be written.
FileFailure WriteLengthHeader(RunContext& run);

/// How the delivery into the import directory ended.
enum class Delivery {
  kDelivered,          ///< <BoxName>.IPS holds the message; XP's message was removed
  kUnconfirmed,        ///< <BoxName>.IPS holds it, but its directory could not be synced:
                       ///< XP's message stays as a copy
  kFailed,             ///< nothing delivered, XP's message stays; `failure` says why
  kEarlierDamaged,     ///< the earlier result does not end where its messages end: nothing
                       ///< was added to it, XP's message stays
  kImportBusy,         ///< another run delivered into the import directory all the time the
                       ///< lock was waited for: nothing delivered, XP's message stays
  kImportReplaced,     ///< the import directory's name came to lead to another directory
                       ///< while the run held it: nothing delivered there, nothing of the
                       ///< new one touched, XP's message stays
  kNoImportDirectory,  ///< no import directory is known (the error box said so)
};
struct DeliveryResult {
  Delivery outcome = Delivery::kFailed;
  FileFailure failure;    ///< what failed, for `kFailed` and `kUnconfirmed`
  bool copy_kept = true;  ///< for `kUnconfirmed`: XP's message is still there as a copy
};
/// Puts the finished message into the import directory as <BoxName>.IPS, after an earlier
/// result that is still there, and removes XP's message.
DeliveryResult DeliverMessage(RunContext& run);

/// What a run found of a delivery that an earlier run began and could not finish.
enum class Settled {
  kNothing,                 ///< no journal, or one of another message or another result
  kDeliveredAndRemoved,     ///< the message was delivered already: XP's message was removed
  kDeliveredAndLeftBehind,  ///< delivered already, but XP's message could not be removed
};
/// Reads the journal that a run killed between the rename and the removal of XP's message
/// left behind: when XP's message is still the one noted there and the noted result holds
/// the noted MID line, the message was delivered and is removed instead of sent again.
/// `EarlierResult` names that result.
Settled SettleEarlierDelivery(RunContext& run);

/// Tells the user on the console why the message stays where it is, keeps it, waits for a key.
void KeepMessage(RunContext& run, std::string_view reason);

}  // namespace korvaxi
