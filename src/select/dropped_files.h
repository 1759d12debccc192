// Files dropped on the terminal: a terminal pastes the path of a file dragged onto it, quoted
// as a shell quotes it or as a file:// URL. A paste that names nothing but existing plain
// files is offered for attaching.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_services.h"
#include "select/selector_keys.h"

namespace korvaxi {

/// The absolute host paths that `pasted` names, separated by blanks or line ends, each in
/// single quotes, double quotes, with backslash escapes (as a shell reads them) or as a
/// file:// URL of this machine with %-escapes; none when any part of it is no such path
/// (relative, with "." or "..", an open quote, a URL of another host) or it names none.
std::optional<std::vector<std::string>> DroppedHostPaths(std::string_view pasted);

/// The files that `pasted` names, each as its directory lists it, in the order pasted;
/// empty unless every one is an existing plain file (or a link to one) on a mapped drive.
std::vector<MarkedEntry> DroppedFiles(FileServices& files, std::string_view pasted);

/// The question before dropped files are attached: the files, one a line, then the
/// question itself.
std::string DroppedFilesQuestion(const std::vector<MarkedEntry>& files);

}  // namespace korvaxi
