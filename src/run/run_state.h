// The run-wide state of one run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_services.h"
#include "mail/boundary_choice.h"
#include "mail/mail_parts.h"
#include "mail/message_size.h"
#include "screen/error_codes.h"

namespace korvaxi {

/// An attachment's part file as it follows the text in the message.
struct PartFile {
  std::string Path;        ///< KVXMA<n>.TMP in the temporary directory
  std::uint64_t Size = 0;  ///< its size when the parts were joined
};

/// What the header of XP's message said of it, and what rewriting it found: each reading of
/// the message starts it afresh.
struct MessageHeader {
  std::string BoxName;        ///< the box the message goes through (its X-XP-BOX line, else found
                              ///< at delivery)
  std::string OldMidLine;     ///< the message's MID line as read
  std::string MidLine;        ///< the MID line the new message has, when it is whole
  bool DeclaredIso1 = false;  ///< it held XP's "CHARSET: ISO1"
  bool WasMultipart = false;  ///< it was multipart already, with `OldBoundary`
  bool AddHeaderPresent = false;   ///< it held the ADDHEADER line already
  std::string OldBoundary;         ///< boundary of a message that was multipart already
  std::int64_t LenCorrection = 0;  ///< what the LEN constant is off by for this message
  bool Ended = false;              ///< the header's empty line was met
  std::size_t LenLines = 0;        ///< header lines that the true LEN line replaces
  std::uint64_t LenLineBytes = 0;  ///< their bytes, with their line ends
  bool LenLineTooLong = false;     ///< one of them was too long to be measured
};

/// XP's message as the run read it: to tell at delivery whether it is still that one, and
/// what its text allows of the boundary. Each reading starts it afresh.
struct MessageRead {
  platform::FileStamp Stamp;      ///< the file when it was opened: identity, change time, size
  std::uint64_t Size = 0;         ///< the bytes read, to the file's end
  std::uint64_t Fingerprint = 0;  ///< their fingerprint
  BoundaryChoice BodyLines;       ///< what the delivered body's lines allow of the boundary
  bool TextAfterEndMark = false;  ///< text follows a 1Ah byte in mid-message
};

/// The files chosen in the selector and what became of them.
struct FileChoice {
  Attachments Attached;              ///< the files attached so far, as the selector shows them
  std::uint16_t LastPartNumber = 0;  ///< the number of the last part file made, KVXMA<n>.TMP
  bool LeftUnsent = false;           ///< the user left the selector without sending
  std::vector<std::string> Dropped;  ///< chosen files that could not be attached, DOS paths
  MessageSize Size;                  ///< what the message weighs beside its part files
};

/// What the delivery made and met.
struct DeliveryRecord {
  std::vector<PartFile> Parts;     ///< the part files that follow the text, in order
  std::uint64_t TextSize = 0;      ///< size of the text's work file when LEN was counted
  std::uint64_t BodySize = 0;      ///< size of the text and the parts, what LEN counts
  std::string LenLine;             ///< the LEN line with that count
  bool HadLenLine = false;         ///< the header held a LEN line, which it replaced
  std::string EarlierResult;       ///< where an earlier run delivered this message
  bool MessageReplaced = false;    ///< another file took the message's name meanwhile
  bool MessageLeftBehind = false;  ///< delivered, but XP's message could not be removed
};

/// Where the console's cursor stood when the run began, to leave it there.
struct ConsoleCursor {
  int X = 0, Y = 0;
};

/// Everything the steps of one run share; a fresh value is a clean start.
struct RunState {
  MessageHeader Header;
  MessageRead Read;
  std::string Boundary{kBoundary};  ///< the boundary this message is written with
  FileChoice Choice;
  DeliveryRecord Delivered;
  ConsoleCursor SavedCursor;
  ErrorCode Error = ErrorCode::kNone;    ///< the run's first error; once set never cleared
  std::vector<std::string> Diagnostics;  ///< what to fix on the host, one line each

  /// Keeps `error` unless an earlier one is kept already.
  void Report(ErrorCode error) {
    if (Error == ErrorCode::kNone) Error = error;
  }
};

}  // namespace korvaxi
