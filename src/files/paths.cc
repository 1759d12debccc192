// Splitting and joining DOS path texts by backslash and dot.
#include "files/paths.h"

namespace korvaxi {
namespace {

// Splits and joins path texts by plain character search, without asking the host whether anything
// exists; the results are new strings, and those with a capacity are cut from the right by Cut.
std::string Cut(std::string_view text, std::size_t capacity) {
  return std::string(text.substr(0, std::min(text.size(), capacity)));
}

// Position after the last `separator`, 0 when there is none.
std::size_t SplitPoint(std::string_view text, char separator) {
  std::size_t at = text.rfind(separator);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

// The cut comes last, so a tight capacity can take the added backslash off again.
std::string AddBackslash(std::string_view path, std::size_t capacity) {
  if (!path.empty() && path.back() == '\\') return Cut(path, capacity);
  return Cut(std::string(path) + '\\', capacity);
}

std::string RemoveBackslash(std::string_view path) {
  // Length three spares a root such as C:\, which would otherwise turn into C:.
  if (path.size() != 3 && !path.empty() && path.back() == '\\')
    return std::string(path.substr(0, path.size() - 1));
  return std::string(path);
}

std::string DirectoryPart(std::string_view path) {
  return std::string(path.substr(0, SplitPoint(path, '\\')));
}

std::string NamePart(std::string_view path, std::size_t capacity) {
  return Cut(path.substr(SplitPoint(path, '\\')), capacity);
}

std::string ExtensionPart(std::string_view name, std::size_t capacity) {
  std::size_t split = SplitPoint(name, '.');
  // A dot puts the split at 1 or more, so 0 can only mean no dot; .txt still yields txt.
  return split == 0 ? std::string() : Cut(name.substr(split), capacity);
}

}  // namespace korvaxi
