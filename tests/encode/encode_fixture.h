// A run's worth of context for one attachment: drive C: in a temporary directory with
// C:\TEMP, a virtual screen that records the progress track, and a reference encoding.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "encode/attachment.h"
#include "encode/part_header.h"
#include "support/dos_drive.h"
#include "support/virtual_terminal.h"

namespace korvaxi::testing {

/// A virtual terminal that notes the filled cells of the busy box's track whenever they
/// changed in an update while a box is open.
class TrackRecorder : public platform::VirtualTerminal {
 public:
  void Update(const platform::VideoMemory& video, bool boxes_open, platform::FocusRows focus,
              platform::UpdateReason reason) override {
    VirtualTerminal::Update(video, boxes_open, focus, reason);
    if (!boxes_open) return;
    title.clear();
    for (int column = 18; column < 62; ++column) {
      title += static_cast<char>(video.At(column, 11).ch);
    }
    int filled = 0;
    // The busy box opens at column 18, row 9; its track is row 4, columns 2 to 41.
    for (int column = 20; column < 60; ++column) filled += video.At(column, 13).ch == 0xB2;
    if (track.empty() || track.back() != filled) track.push_back(filled);
  }
  std::vector<int> track;
  std::string title;  ///< the busy box's title row, as last shown
};

/// `size` bytes that are the same in every run.
inline std::string SampleBytes(std::size_t size, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& ch : bytes) ch = static_cast<char>(random());
  return bytes;
}

/// The host file `file` in base64 by coreutils, 72 characters a line, with CR LF line ends.
inline std::string ReferenceBase64(const std::filesystem::path& file) {
  std::filesystem::path out = file.string() + ".b64";
  std::string command = "base64 -w 72 '" + file.string() + "' > '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(out, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {}), lines;
  std::filesystem::remove(out);
  for (char ch : text) {
    if (ch == '\n') lines += '\r';
    lines += ch;
  }
  return lines;
}

class EncodeTest : public ::testing::Test {
 protected:
  explicit EncodeTest(std::vector<platform::DriveMapping> extra = {})
      : drive_(std::move(extra)), files_(drive_.fs()) {
    drive_.dir().MakeDir("TEMP");
    settings_.TempDir = "C:\\TEMP";
    settings_.MimeTypes.push_back({"PDF", "application/pdf"});
  }

  /// Encodes the DOS file `path` as attachment `number`, listed with `listed_size`, through
  /// `files` (the drive's own services when null).
  void Encode(const std::string& path, const std::string& name, std::uint64_t listed_size,
              std::uint16_t number = 1, FileServices* files = nullptr) {
    EncodeContext context{files ? *files : files_, screen_, terminal_, colours_, settings_,
                          PartPath(number)};
    result_ = EncodeAttachment(context, ChosenFile{path, name, listed_size});
    error_code_ = ErrorOf(result_);
  }
  /// Writes `bytes` as C:\IN\<name> and encodes it with its true size.
  void EncodeBytes(const std::string& name, const std::string& bytes, std::uint16_t number = 1) {
    drive_.dir().Write("IN/" + name, bytes);
    Encode(DosDrive::Dos("IN/" + name), name, bytes.size(), number);
  }
  /// The part file that a file of these bytes must give.
  std::string ExpectedPart(const std::string& name, const std::string& bytes) {
    std::filesystem::path file = drive_.dir().Write("REF/" + name, bytes);
    std::string lines = ReferenceBase64(file);
    return BuildPartHeader(name, settings_.MimeTypes) + "\r\n" + lines +
           (bytes.empty() ? "" : "\r\n");
  }
  /// The DOS path of part file `number` in the temporary directory of `settings_`.
  std::string PartPath(int number = 1) const {
    return settings_.TempDir + "\\KVXMA" + std::to_string(number) + ".TMP";
  }
  std::string Part(int number = 1) {
    return drive_.dir().Read("TEMP/KVXMA" + std::to_string(number) + ".TMP");
  }
  bool PartExists(int number = 1) {
    return std::filesystem::exists(drive_.Host("TEMP/KVXMA" + std::to_string(number) + ".TMP"));
  }

  DosDrive drive_;
  FileServices files_;
  TrackRecorder terminal_;
  Screen screen_{terminal_};
  DialogColours colours_;
  Settings settings_;
  EncodeResult result_ = EncodeResult::kAttached;  ///< how the last encoding ended
  ErrorCode error_code_ = ErrorCode::kNone;        ///< the error code of that end
};

}  // namespace korvaxi::testing
