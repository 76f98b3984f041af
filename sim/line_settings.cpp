#include "line_settings.h"

// termios2 carries the speed as a number, so non-standard speeds read back exactly. Its
// header clashes with <termios.h>, which this file therefore does not include.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zetl::sim {

namespace {

char ParityOf(tcflag_t cflag) {
  if ((cflag & PARENB) == 0) return 'N';
  if ((cflag & CMSPAR) != 0) return (cflag & PARODD) != 0 ? 'M' : 'S';
  return (cflag & PARODD) != 0 ? 'O' : 'E';
}

int DataBitsOf(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5:
      return 5;
    case CS6:
      return 6;
    case CS7:
      return 7;
    default:
      return 8;
  }
}

}  // namespace

std::optional<LineSettings> ReadLineSettings(int fd) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return std::nullopt;
  return LineSettings{
      .Speed = t.c_ospeed,
      .DataBits = DataBitsOf(t.c_cflag),
      .Parity = ParityOf(t.c_cflag),
      .StopBits = (t.c_cflag & CSTOPB) != 0 ? 2 : 1,
      .RtsCts = (t.c_cflag & CRTSCTS) != 0,
      .XonXoff = (t.c_iflag & (IXON | IXOFF)) != 0,
  };
}

std::string DescribeLine(const LineSettings& line) {
  std::string text = std::to_string(line.Speed) + ' ' + std::to_string(line.DataBits) +
                     line.Parity + std::to_string(line.StopBits);
  if (!line.RtsCts && !line.XonXoff) return text + ", no flow control";
  if (line.RtsCts) text += ", RTS/CTS";
  if (line.XonXoff) text += ", XON/XOFF";
  return text;
}

}  // namespace zetl::sim
