/*
 * Orders byte strings and tests their prefixes, without regard to letter case.
 */
#include "text/short_text.h"

#include <cstring>

namespace korvaxi {

std::strong_ordering CompareBytes(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  // memcmp compares unsigned bytes, so 80h sorts after 7Fh; an empty view may hold a null pointer,
  // hence the zero case.
  int diff = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (diff != 0) return diff < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.size() <=> b.size();
}

bool BeginsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace korvaxi
