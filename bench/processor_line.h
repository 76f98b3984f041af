// The tuning processor's end of a pseudo-terminal, for the benchmarks that press a window's
// button and wait for the byte it puts on the line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

// The tuning processor's end of the line.
class TLine {
 public:
  TLine() : Master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0) return;
    SlavePath = ::ptsname(Master);
    // Held open by us, so the terminal stays up while the program closes and reopens it.
    Slave = ::open(SlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~TLine() {
    if (Slave >= 0) ::close(Slave);
    if (Master >= 0) ::close(Master);
  }
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;

  bool Ready() const { return Master >= 0 && Slave >= 0; }

  // The next byte that arrives, or -1 when none comes within a second.
  int ReadByte() const {
    pollfd in{Master, POLLIN, 0};
    uint8_t byte = 0;
    if (::poll(&in, 1, 1000) != 1 || ::read(Master, &byte, 1) != 1) return -1;
    return byte;
  }

  const int Master;
  int Slave = -1;
  std::string SlavePath;
};
