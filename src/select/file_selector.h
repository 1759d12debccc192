// The file selector: the directory listing and the full-screen dialog that yields the next
// file to attach.
#pragma once

#include <cstdint>
#include <string>

#include "config/settings.h"
#include "encode/attachment.h"
#include "files/file_services.h"
#include "screen/screen.h"

namespace korvaxi {

/// What the selector works on and leaves behind.
struct SelectContext {
  FileServices& files;
  Screen& screen;
  const DialogColours& colours;
  Settings& settings;  ///< SourceDir in and out, StartDir after a drive change
};

/// Shows the selector starting in `settings.SourceDir`. On Enter on a file, SourceDir is the
/// file's full path and `chosen` describes it; on Esc, SourceDir is empty.
void SelectFile(SelectContext& context, ChosenFile& chosen);

}  // namespace korvaxi
