#include "screen/status_boxes.h"

#include <algorithm>

#include "screen/screen.h"
#include "text/short_text.h"
#include "text/text_helpers.h"

namespace korvaxi {

namespace {
constexpr int kTrackCells = 40;
}

void OpenStatusBox(Screen& screen, const DialogColours& colours) {
  CenteredBox(screen, 44, 7, colours.FrameColour);
}

void ShowBusy(Screen& screen, const DialogColours& colours, std::string_view title) {
  ShortText<80> text(title);
  if (text.empty()) text = "one moment please";
  text += "...";
  OpenStatusBox(screen, colours);
  int column = 21 - static_cast<int>(text.size()) / 2;
  WriteAt(screen, std::max(column, 1), 2, colours.TextColour, text);
  WriteAt(screen, 2, 4, colours.TextColour, FillText(0xB0, kTrackCells));
  screen.Update(platform::UpdateReason::kBoxChange);
}

void ShowProgress(Screen& screen, const DialogColours& colours, std::uint64_t done,
                  std::uint64_t total) {
  if (total == 0) return;
  if (done > total) done = total;
  // Exact for any 64-bit sizes: the product cannot overflow 128 bits.
  auto filled =
      static_cast<std::uint64_t>(static_cast<unsigned __int128>(done) * kTrackCells / total);
  // WriteAt hands the track to the terminal only when a cell changed, so the many calls
  // of a large file cost nothing between two visible steps.
  WriteAt(screen, 2, 4, colours.BarColour, FillText(0xB2, filled));
}

void ShowError(Screen& screen, const DialogColours& colours, ErrorCode error_code) {
  std::string_view message = ErrorMessage(error_code);
  CenteredBox(screen, static_cast<int>(message.size()) + 4, 6, colours.FrameColour);
  WriteAt(screen, 2, 2, colours.TextColour, "Es trat ein Fehler auf:");
  WriteAt(screen, 2, 3, colours.TextColour, message);
  GetKey(screen);
  CloseWindow(screen);
}

}  // namespace korvaxi
