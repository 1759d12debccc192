// A small program for the terminal tests: it shows the program's boxes on the real
// terminal and waits for keys, so a test can look at the screen and end it in any way.
//
//   screen_demo            nested boxes; each key is shown until Enter brings the error
//                          box, whose key ends it
//   screen_demo progress   the busy box filling its track while "work" runs, then ends
//   screen_demo refusal    a console line and a key wait while a notice box is open
//   screen_demo busy       the busy box while "work" runs without a key wait or a screen
//                          change, until a signal ends it
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "platform/terminal/exit_chain.h"
#include "platform/terminal/host_terminal.h"
#include "screen/screen.h"

namespace korvaxi {
namespace {

int Boxes(Screen& screen, const DialogColours& colours) {
  CenteredBox(screen, 80, 25, colours.FrameColour);
  WriteAt(screen, 2, 0, colours.FrameColour, " C:\\XP\\FILES ");
  WriteAt(screen, 2, 2, colours.HighlightColour, "ANHANG.TXT        1234");
  WriteAt(screen, 2, 3, 0x8F, "bright background");
  CenteredBox(screen, 44, 7, colours.FrameColour);
  WriteAt(screen, 11, 3, colours.TextColour, "Einen Moment bitte");
  ShowBusy(screen, colours, "Datei wird kodiert");
  ShowProgress(screen, colours, 500, 1000);
  for (KeyPress key = GetKey(screen); key.Code != kKeyEnter; key = GetKey(screen)) {
    char text[32];
    std::snprintf(text, sizeof text, "key %04X char %02X", key.Code, key.Char);
    WriteAt(screen, 2, 5, colours.TextColour, text);
    if (!screen.terminal.Interactive()) break;
  }
  ShowError(screen, colours, ErrorCode::kBadAutoexecDir);  // waits for the key
  CloseWindow(screen);
  CloseWindow(screen);
  CloseWindow(screen);
  return 0;
}

int Progress(Screen& screen, const DialogColours& colours) {
  ShowBusy(screen, colours, "Datei wird kodiert");
  constexpr std::uint64_t kTotal = 6ull << 30;  // past 4 GiB
  // About a second of "work" in 4000 steps, with no pause or key wait in between: only
  // the terminal's own pacing shows the track.
  for (std::uint64_t done = 0; done <= kTotal; done += kTotal / 4000) {
    ShowProgress(screen, colours, done, kTotal);
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  ShowProgress(screen, colours, kTotal, kTotal);
  GetKey(screen);
  CloseWindow(screen);
  return 0;
}

int Busy(Screen& screen, const DialogColours& colours) {
  ShowBusy(screen, colours, "Datei wird kodiert");
  ShowProgress(screen, colours, 1, 4);
  for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int Refusal(Screen& screen, const DialogColours& colours) {
  CenteredBox(screen, 44, 7, colours.FrameColour);
  WriteAt(screen, 11, 3, colours.TextColour, "Einen Moment bitte");
  screen.terminal.Pause(1);
  screen.terminal.ConsoleWrite("Bin\x84rnachricht: abgelehnt\r\n");
  screen.terminal.ReadEvent();
  CloseWindow(screen);
  return 0;
}

}  // namespace
}  // namespace korvaxi

int main(int argc, char** argv) {
  using namespace korvaxi;
  std::string_view mode = argc > 1 ? argv[1] : "boxes";
  auto terminal = platform::MakeHostTerminal();
  int status = 0;
  {
    platform::ExitChain exits;
    Screen screen(*terminal);
    terminal->ConsoleWrite(
        "screen demo: Gr\x81\xE1"
        "e\r\n");
    HideCursor(screen, exits);
    InitScreen(screen, exits);
    DialogColours colours;
    status = mode == "progress"  ? Progress(screen, colours)
             : mode == "refusal" ? Refusal(screen, colours)
             : mode == "busy"    ? Busy(screen, colours)
                                 : Boxes(screen, colours);
    char line[64];
    // The form the terminal was found to have, under the name of the DOS video segment.
    std::snprintf(line, sizeof line, "demo done, video segment %04X\r\n",
                  terminal->Monochrome() ? 0xB000 : 0xB800);
    terminal->ConsoleWrite(line);
  }
  return status;
}
