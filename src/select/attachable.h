// Whether a file chosen in the selector can be attached at all: one that cannot be opened
// for reading, or is no plain file, is refused where it is chosen instead of ending the
// choice.
#pragma once

#include <string>
#include <string_view>

#include "files/file_services.h"

namespace korvaxi {

/// Why a chosen file cannot be attached.
enum class Unattachable {
  kNone,          ///< it opens for reading as a plain file
  kGone,          ///< it is no longer there
  kBrokenLink,    ///< a symbolic link that leads to no file
  kNoPermission,  ///< reading it is not allowed
  kNotPlainFile,  ///< a FIFO, a device or a socket
  kDirectory,     ///< a directory now stands at its name
  kUnreadable,    ///< it cannot be opened for another reason
};

/// Opens the file as the encoder will, the very host file a listing found when `host_name`
/// is given (else by `path`), closes it again and says why it cannot be attached, if so.
Unattachable WhyUnattachable(FileServices& files, const std::string& path,
                             const std::string& host_dir, const std::string& host_name);

/// The reason as the box says it, code page 437.
std::string_view UnattachableText(Unattachable why);

}  // namespace korvaxi
