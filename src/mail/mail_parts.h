// What the selector, the encoder and the run hand each other: the chosen file and the
// boundary that separates the parts of the message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvaxi {

/// The boundary of every message the program writes.
inline constexpr std::string_view kBoundary = "Next_Part_KORVAXI";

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
};

}  // namespace korvaxi
