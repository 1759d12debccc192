/*
 * Chooses between the listed name and the host's spelling, and gives the result as screen cells or
 * as bytes for the searches. Spelled makes that choice for both the cells and ShownName, so a
 * search compares what is displayed. An empty cell vector tells the caller to show the listed
 * text.
 */
#include "select/shown_names.h"

#include <algorithm>
#include <string_view>

#include "text/cp437.h"

namespace korvaxi {
namespace {

bool PrintableAscii(std::string_view name) {
  // Bytes from 80h fail whether char is signed or not: as negative values or as values above 7Eh.
  return std::all_of(name.begin(), name.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; });
}

// Whether the host's spelling of a name is shown: not for ".." nor an entry without one.
bool Spelled(const SelectorState& state, std::string_view name, std::string_view host_name) {
  return state.ShownNames && !host_name.empty() && name != "..";
}

// The components of `path` between the `separator`s, empty ones left out.
std::vector<std::string_view> Components(std::string_view path, char separator) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t end = std::min(path.find(separator), path.size());
    if (end > 0) parts.push_back(path.substr(0, end));
    // Without a separator `end` is the whole length, and the limit keeps the removal from running
    // past the end.
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return parts;
}

void AppendText(std::vector<platform::Cell>& cells, std::string_view text) {
  for (char ch : text) cells.push_back(platform::Cell{static_cast<std::uint8_t>(ch)});
}

}  // namespace

std::vector<platform::Cell> ShownDirectoryCells(const SelectorState& state) {
  std::string_view dos = state.Directory;
  if (!state.ShownNames || dos.size() < 3 || dos.substr(1, 2) != ":\\") return {};
  std::vector<std::string_view> dos_parts = Components(dos.substr(3), '\\');
  std::vector<std::string_view> host_parts = Components(state.HostDirectory, '/');
  // With fewer host components than DOS ones, they cannot be paired one to one.
  if (host_parts.size() < dos_parts.size()) return {};
  // Pairs from the end: C:\DOCS\X with /mnt/data/docs/x gives 4 - 2 = 2, so DOCS meets docs.
  const std::size_t first_host = host_parts.size() - dos_parts.size();
  std::vector<platform::Cell> cells;
  bool spelled = false;
  AppendText(cells, dos.substr(0, 3));
  for (std::size_t k = 0; k < dos_parts.size(); ++k) {
    if (k > 0) AppendText(cells, "\\");
    if (dos_parts[k].find(static_cast<char>(kStandIn)) == std::string_view::npos) {
      AppendText(cells, dos_parts[k]);
      continue;
    }
    std::vector<platform::Cell> host = platform::NameCells(host_parts[first_host + k]);
    cells.insert(cells.end(), host.begin(), host.end());
    spelled = true;
  }
  // Components dropped the closing backslash; in a root the three-character prefix already holds
  // it.
  if (dos.size() > 3 && dos.back() == '\\') AppendText(cells, "\\");
  if (!spelled) return {};
  return cells;
}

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
  // Without blanks for right halves, text typed after a wide character still matches.
  return CellText(platform::NameCells(host_name), false);
}

}  // namespace korvaxi
