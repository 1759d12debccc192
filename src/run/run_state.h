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

/// XP's message as the run read it, to tell at delivery whether it is still that one.
struct MessageRead {
  platform::FileStamp Stamp;      ///< the file when it was opened: identity, change time, size
  std::uint64_t Size = 0;         ///< the bytes read, to the file's end
  std::uint64_t Fingerprint = 0;  ///< their fingerprint
};

/// Everything the steps of one run share; a fresh value is a clean start.
struct RunState {
  std::string BoxName;     ///< the box the message goes through
  std::string OldMidLine;  ///< the message's MID line as read
  std::string MidLine;     ///< the MID line the new message has, when it is whole
  bool DeclaredIso1 = false;
  bool WasMultipart = false;
  bool AddHeaderPresent = false;
  std::string OldBoundary;         ///< boundary of a message that was multipart already
  std::int64_t LenCorrection = 0;  ///< what the LEN constant is off by for this message
  std::uint16_t AttachmentCount = 0;
  int SavedCursorX = 0, SavedCursorY = 0;
  ErrorCode Error = ErrorCode::kNone;    ///< the run's first error; once set never cleared
  bool HeaderEnded = false;              ///< the header's empty line was met
  std::vector<PartFile> Parts;           ///< the part files that follow the text, in order
  std::uint64_t TextSize = 0;            ///< size of the text's work file when LEN was counted
  std::uint64_t BodySize = 0;            ///< size of the text and the parts, what LEN counts
  std::string LenLine;                   ///< the LEN line with that count
  bool HadLenLine = false;               ///< the header held a LEN line, which it replaced
  MessageRead Read;                      ///< XP's message as it was read
  bool MessageReplaced = false;          ///< another file took the message's name meanwhile
  std::vector<std::string> Diagnostics;  ///< what to fix on the host, one line each
  std::string Boundary{kBoundary};       ///< the boundary this message is written with
  BoundaryChoice BodyLines;              ///< what the delivered body's lines allow of it
  bool TextAfterEndMark = false;         ///< text follows a 1Ah byte in mid-message
  std::string EarlierResult;             ///< where an earlier run delivered this message
  bool MessageLeftBehind = false;        ///< delivered, but XP's message could not be removed
  Attachments Attached;                  ///< the files attached so far, as the selector shows them
  bool LeftUnsent = false;               ///< the user left the selector without sending
  std::vector<std::string> Dropped;      ///< chosen files that could not be attached, DOS paths
  MessageSize Size;                      ///< what the message weighs beside its part files
  std::size_t LenLines = 0;              ///< header lines that the true LEN line replaces
  std::uint64_t LenLineBytes = 0;        ///< their bytes, with their line ends
  bool LenLineTooLong = false;           ///< one of them was too long to be measured

  /// Keeps `error` unless an earlier one is kept already.
  void Report(ErrorCode error) {
    if (Error == ErrorCode::kNone) Error = error;
  }
};

}  // namespace korvaxi
