// Reads a delivered message back with an independent MIME parser (Python's email package):
// the XP header's U- lines become the RFC 822 header, and each part is listed with its
// content type and decoded bytes, and every defect the parser found.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace korvaxi::testing {

struct MimePart {
  std::string type;
  std::string bytes;  ///< the decoded payload
};

struct MimeReading {
  bool ran = false;
  std::string boundary;
  std::vector<MimePart> parts;
  int defects = 0;
};

inline bool HavePython() { return std::system("python3 -c 'import email' > /dev/null 2>&1") == 0; }

inline MimeReading ReadMime(const std::string& delivered) {
  ScopedTempDir dir;
  dir.Write("message", delivered);
  dir.Write("read.py",
            "import email, sys\n"
            "data = open(sys.argv[1], 'rb').read()\n"
            "head, body = data.split(b'\\r\\n\\r\\n', 1)\n"
            "lines = [l[2:] for l in head.split(b'\\r\\n') if l.startswith(b'U-')]\n"
            "m = email.message_from_bytes(b'\\r\\n'.join(lines) + b'\\r\\n\\r\\n' + body)\n"
            "defects = len(m.defects)\n"
            "out = [m.get_boundary() or '']\n"
            "for p in m.get_payload():\n"
            "    defects += len(p.defects)\n"
            "    out.append(p.get_content_type())\n"
            "    out.append(p.get_payload(decode=True).hex())\n"
            "print(defects)\n"
            "print('\\n'.join(out))\n");
  std::string command = "python3 " + (dir.path() / "read.py").string() + " " +
                        (dir.path() / "message").string() + " > " + (dir.path() / "out").string();
  MimeReading reading;
  if (std::system(command.c_str()) != 0) return reading;
  reading.ran = true;
  std::istringstream out(dir.Read("out"));
  std::string line;
  std::getline(out, line);
  reading.defects = std::stoi(line);
  std::getline(out, reading.boundary);
  std::string type, hex;
  while (std::getline(out, type) && std::getline(out, hex)) {
    MimePart part{type, {}};
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      part.bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    reading.parts.push_back(std::move(part));
  }
  return reading;
}

}  // namespace korvaxi::testing
