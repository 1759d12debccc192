// What the selector, the encoder and the run hand each other: the chosen file and the
// boundary that separates the parts of the message.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace korvaxi {

/// The boundary of every message the program writes.
inline constexpr std::string_view kBoundary = "Next_Part_KORVAXI";

/// What a boundary line puts before the boundary, and the closing line after it as well.
inline constexpr std::string_view kBoundaryDashes = "--";

/// A line that opens a part: "--" and the boundary.
inline std::string BoundaryLine(std::string_view boundary = kBoundary) {
  std::string line(kBoundaryDashes);
  line += boundary;
  return line;
}

/// The file chosen in the selector, as the encoder needs it.
struct ChosenFile {
  std::string Path;              ///< full DOS path, as shown
  std::string ChosenName;        ///< name as listed, after the FILENAMES case rule
  std::uint64_t ChosenSize = 0;  ///< size as listed
  /// The host file that the listed entry stands for: its directory and its own name there,
  /// as the host spells them. The file is opened as exactly that, never by `Path` again,
  /// which may show another file alike or an 8.3 alias that has since moved on; without
  /// them (a file not taken from a listing) `Path` is opened.
  std::string HostDirectory{};
  std::string HostName{};
  /// The name the recipient is told, UTF-8, after the FILENAMES case rule: the host's own
  /// name, or the 8.3 name as listed on a drive without long names. Empty: `ChosenName`
  /// taken from code page 437.
  std::string AnnouncedName{};
};

/// One file attached so far and the part file that holds it.
struct AttachedFile {
  ChosenFile File;
  std::string PartPath;        ///< KVXMA<n>.TMP in the temporary directory
  std::uint64_t PartSize = 0;  ///< the part file's size once it is written
};

/// The files attached so far, in the order they follow the text: the run adds each one it
/// encodes, the selector lists them and takes one back.
struct Attachments {
  std::vector<AttachedFile> Files;
  std::string LastDirectory;  ///< where the last file was chosen, ending with a backslash
  std::string LastName;       ///< its name as listed there
  std::string LastHostName;   ///< its own name on the host, when the listing knew it
  /// Files chosen at once (the marked ones), still to come: the selector yields the first of
  /// them at its next call without showing itself, one per call, in this order.
  std::deque<ChosenFile> Queue;
  /// Set when the user left the selector once `Queue` is attached: its next call after the
  /// last yields no file.
  bool LeaveAfterQueue = false;

  bool HasLastPlace() const { return !LastDirectory.empty(); }
};

}  // namespace korvaxi
