// The floor of the serial benchmarks: what any program must do to get a byte onto a raw
// 8N1 line at 9600 Bd, in plain system calls. Opened without blocking, as the program's own
// port is.
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

// The terminal at slavePath opened for writing and set raw 8N1 without flow control; -1
// when it cannot be opened.
inline int OpenRaw8N1(const std::string& slavePath) {
  const int fd = ::open(slavePath.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  t.c_cflag = (t.c_cflag & ~tcflag_t{CSIZE | PARENB | CSTOPB | CRTSCTS}) | CS8 | CLOCAL;
  t.c_iflag &= ~tcflag_t{IXON | IXOFF | IXANY};
  ::cfsetspeed(&t, B9600);
  ::tcsetattr(fd, TCSANOW, &t);
  return fd;
}
