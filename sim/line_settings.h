// The line settings of a terminal as the program on its far end left them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zetl::sim {

struct LineSettings {
  uint32_t Speed = 0;  // output speed in bits per second, non-standard speeds included
  int DataBits = 8;
  char Parity = 'N';  // N, E, O, M (mark) or S (space)
  int StopBits = 1;
  bool RtsCts = false;   // hardware flow control
  bool XonXoff = false;  // software flow control in either direction

  bool operator==(const LineSettings&) const = default;
};

// Reads the settings of the terminal open on fd; nothing when fd is no terminal.
std::optional<LineSettings> ReadLineSettings(int fd);

// "9600 8N1, no flow control", "250000 7E2, RTS/CTS, XON/XOFF".
std::string DescribeLine(const LineSettings& line);

}  // namespace zetl::sim
