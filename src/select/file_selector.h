// The file selector: the directory listing and the full-screen dialog that yields the next
// file to attach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "files/file_services.h"
#include "mail/mail_parts.h"
#include "mail/message_size.h"
#include "screen/screen.h"
#include "select/directory_listing.h"
#include "select/selector_keys.h"

namespace korvaxi {

/// A place in the selector: a directory and the entry highlighted there.
struct SelectorPlace {
  std::string Directory;  ///< ends with a backslash; empty for none
  std::string Name;       ///< the highlighted entry as listed
  std::string HostName;   ///< its own name on the host, when the listing knew it
  /// The files marked there, when the selector was left to attach files dropped on it.
  std::vector<MarkedEntry> Marks{};
};

/// What the selector works on.
struct SelectContext {
  FileServices& files;
  Screen& screen;
  const DialogColours& colours;
  Settings& settings;  ///< StartDir where it starts, replaced by a drive change; FileNameMode
  /// The files attached so far: F2 lists them and takes one back, Tab returns to the last;
  /// none for a selector without attachments.
  Attachments* attached = nullptr;
  bool left_unsent = false;  ///< set when the user chose to leave without sending (F10)
  /// What the message weighs beside its part files, for the total that F2 shows; none
  /// where it is not known.
  const MessageSize* message_size = nullptr;
  SelectorPlace resume{};  ///< where to start in place of StartDir, when it names one
  /// Where the user was on leaving with Esc, or to attach files dropped on the selector.
  SelectorPlace left{};
  /// Leaving with Esc leaves the page standing, for a question over it as the user left it;
  /// `page_left_open` then tells the caller to close it.
  bool keep_page_on_leave = false;
  bool page_left_open = false;
};

/// Writes the visible rows of the list into the selector's box; a file among `attached`
/// shows a check mark before its attributes.
void DrawEntryList(const SelectorState& state, Screen& screen, const DialogColours& colours,
                   const Attachments* attached = nullptr);

/// Whether the file at `path`, the entry `host_name` of `host_directory` as a listing found
/// it (when known), is attached already.
bool IsAttached(const Attachments& attached, const std::string& path,
                const std::string& host_directory, const std::string& host_name);

/// Shows the selector starting in `settings.StartDir`; the file chosen with Enter, or none
/// when the user left with Esc.
std::optional<ChosenFile> SelectFile(SelectContext& context);

}  // namespace korvaxi
