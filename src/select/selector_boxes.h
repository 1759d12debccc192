// The boxes that the file selector opens over its list: its keys, a question to confirm, a
// file refused, and the search in the names (the files attached so far: attached_box.h).
#pragma once

#include <optional>
#include <string_view>

#include "screen/screen.h"
#include "select/file_selector.h"

namespace korvaxi {

/// Whether the input has ended for good, so that no box may wait for a key: each box below
/// then is not opened and ends as Esc ends it, and nothing that asks again can loop.
bool NobodyToAnswer(Screen& screen);

/// Shows every key of the selector until any key is pressed.
void ShowKeyHelp(Screen& screen, const DialogColours& colours);

/// Asks `question` in a box until it is answered: true for J or Y, false for N or Esc. A
/// question of several lines has them separated by '\n'.
bool Confirm(Screen& screen, const DialogColours& colours, std::string_view question);

/// Says in a box that the file `name` cannot be attached, and why, until any key is pressed.
void ShowRefusal(Screen& screen, const DialogColours& colours, std::string_view name,
                 std::string_view reason);

/// Asks `question` in a box until it is answered: true for J or Y, false for N, none for
/// Esc (the question is put aside). A question of several lines has them separated by '\n'.
std::optional<bool> Ask(Screen& screen, const DialogColours& colours, std::string_view question);

/// Takes a text in a small box and, as it is typed, highlights the first entry whose name
/// contains it; Enter or Esc close the box and keep the highlight.
void SearchInNames(SelectContext& context, SelectorState& state);

}  // namespace korvaxi
