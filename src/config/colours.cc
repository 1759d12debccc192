// The dialog colours from the first "Dialog=" line of XP's colour file.
#include "config/colours.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "files/file_reader.h"
#include "text/text_helpers.h"

namespace korvaxi {
namespace {

constexpr std::string_view kDialogKey = "Dialog=";
constexpr std::size_t kColourCount = 9;
constexpr std::size_t kFieldWidth = 3;
constexpr std::size_t kFieldStep = 4;  // the field and one separator, which is not examined

// The first line that begins with "Dialog=" (letter case counts); false when there is none.
bool FindDialogLine(FileReader& reader, std::string& line) {
  while (!reader.AtEnd()) {
    line = reader.ReadLine(kLineLimit);
    if (BeginsWith(line, kDialogKey)) return true;
  }
  return false;
}

// The nine values of the line; false when any of them is 0 (the line is then unusable).
bool ParseColours(std::string_view line, std::array<std::uint8_t, kColourCount>& values) {
  std::string_view rest = line.substr(kDialogKey.size());
  bool usable = true;
  for (std::uint8_t& value : values) {
    value = static_cast<std::uint8_t>(ParseNumber(rest.substr(0, kFieldWidth)) & 0xFF);
    if (value == 0) usable = false;
    rest.remove_prefix(std::min(kFieldStep, rest.size()));
  }
  return usable;
}

}  // namespace

void ReadColours(FileServices& files, DialogColours& colours) {
  // No blinking to switch off: the renderer always shows bit 7 as a bright background.
  FileReader reader(files);
  if (reader.Open(DirectoryPart(files.ProgramFile()) + std::string(kColourFile)) != platform::kOk)
    return;
  std::string line;
  bool found = FindDialogLine(reader, line);
  reader.Close();
  std::array<std::uint8_t, kColourCount> values{};
  if (!found || !ParseColours(line, values)) return;
  colours.TextColour = values[0];
  colours.FrameColour = values[1];
  colours.BarColour = values[2];
  colours.HighlightColour = values[3];
}

}  // namespace korvaxi
