// The names of the list, and the directory of the title, as they show: on a terminal that
// shows Unicode and a drive with long names, as the host spells them, every character that
// code page 437 lacks too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "select/selector_keys.h"

namespace korvaxi {

/// The cells of `entry`'s name under `state.ShownNames`; none where its listed name shows
/// as it is.
std::vector<platform::Cell> ShownNameCells(const SelectorState& state, const DirEntry& entry);

/// One code page 437 byte for each cell, as letter search and the name search compare
/// them (kStandIn for a character code page 437 lacks); `right_halves`: a blank for the
/// right half of a wide one, so that the text takes as many columns as the cells.
std::string CellText(const std::vector<platform::Cell>& cells, bool right_halves);

/// The cells of the directory shown (`state.Directory`) under `state.ShownNames`: each of
/// its components that holds the stand-in as the host directory read spells it (the last
/// components of `state.HostDirectory`, one for each); none where the path shows as it is.
std::vector<platform::Cell> ShownDirectoryCells(const SelectorState& state);

/// Entry `index`'s name as it shows, for the searches: `CellText` of its cells, or its
/// listed name.
std::string ShownName(const SelectorState& state, std::size_t index);

}  // namespace korvaxi
