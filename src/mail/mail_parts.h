// What the selector, the encoder and the run hand each other: the chosen file and the
// boundary that separates the parts of the message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvaxi {

/// The boundary of every message the program writes.
inline constexpr std::string_view kBoundary = "Next_Part_KORVAXI";

/// The file chosen in the selector, as the encoder needs it.
struct ChosenFile {
  std::string Path;              ///< full DOS path
  std::string ChosenName;        ///< name after the FILENAMES case rule
  std::uint64_t ChosenSize = 0;  ///< size as listed
};

/// One file attached so far and the part file that holds it.
struct AttachedFile {
  ChosenFile File;
  std::string PartPath;  ///< KVXMA<n>.TMP in the temporary directory
};

/// The files attached so far, in the order they follow the text: the run adds each one it
/// encodes, the selector lists them and takes one back.
struct Attachments {
  std::vector<AttachedFile> Files;
  std::string LastDirectory;  ///< where the last file was chosen, ending with a backslash
  std::string LastName;       ///< its name as listed there

  bool HasLastPlace() const { return !LastDirectory.empty(); }
};

}  // namespace korvaxi
