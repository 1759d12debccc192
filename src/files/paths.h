// Splitting and joining DOS path texts by backslash and dot.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/short_text.h"

namespace korvaxi {

// Each result is cut to `capacity`; the defaults are the program's own limits.

/// `path` with one trailing backslash.
std::string AddBackslash(std::string_view path, std::size_t capacity = kUnlimited);
/// `path` without a trailing backslash; a text of three characters stays as it is.
std::string RemoveBackslash(std::string_view path);
/// The text up to and including the last backslash; empty without one.
std::string DirectoryPart(std::string_view path);
/// The text after the last backslash.
std::string NamePart(std::string_view path, std::size_t capacity = kUnlimited);
/// The text after the last dot; empty without a dot.
std::string ExtensionPart(std::string_view name, std::size_t capacity = kUnlimited);

}  // namespace korvaxi
