#include "select/shown_names.h"

#include <algorithm>

namespace korvaxi {
namespace {

bool PrintableAscii(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; });
}

// Whether the host's spelling of a name is shown: not for ".." nor an entry without one.
bool Spelled(const SelectorState& state, std::string_view name, std::string_view host_name) {
  return state.ShownNames && !host_name.empty() && name != "..";
}

}  // namespace

std::vector<platform::Cell> ShownNameCells(const SelectorState& state, const DirEntry& entry) {
  if (!Spelled(state, entry.Name, entry.HostName)) return {};
  return platform::NameCells(entry.HostName);
}

std::string CellText(const std::vector<platform::Cell>& cells, bool right_halves) {
  std::string text;
  for (const platform::Cell& cell : cells) {
    if (cell.text[0] != platform::kRightHalf) {
      text += static_cast<char>(cell.ch);
    } else if (right_halves) {
      text += ' ';
    }
  }
  return text;
}

std::string ShownName(const SelectorState& state, std::size_t index) {
  std::string_view name = state.Entries.Name(index);
  std::string_view host_name = state.Entries.HostName(index);
  if (!Spelled(state, name, host_name)) return std::string(name);
  if (PrintableAscii(host_name)) return std::string(host_name);  // shows as it is spelled
  return CellText(platform::NameCells(host_name), false);
}

}  // namespace korvaxi
