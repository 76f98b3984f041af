// The serial port: a whole port cycle (open, configure, one byte, close) and one byte on an
// open port, each beside the same work done with plain system calls on the same
// pseudo-terminal. Every byte is read back on the master side, so the line never fills.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "Serial.h"
#include "pty_device.h"

namespace {

using zetl::sim::PtyDevice;

void ReadBack(int master) {
  uint8_t byte = 0;
  if (::read(master, &byte, 1) != 1) std::abort();
  benchmark::DoNotOptimize(byte);
}

// The floor: what any program must do to get one byte onto a raw 8N1 line.
int OpenRaw8N1(const PtyDevice& pty) {
  const int fd = ::open(pty.SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  t.c_cflag = (t.c_cflag & ~tcflag_t{CSIZE | PARENB | CSTOPB | CRTSCTS}) | CS8 | CLOCAL;
  t.c_iflag &= ~tcflag_t{IXON | IXOFF | IXANY};
  ::cfsetspeed(&t, B9600);
  ::tcsetattr(fd, TCSANOW, &t);
  return fd;
}

void WriteOne(int fd, uint8_t value) {
  if (::write(fd, &value, 1) != 1) std::abort();
}

void TSerialOpenSendClose(benchmark::State& state) {
  PtyDevice pty;
  for (auto _ : state) {
    TSerial port(2, 9600, pty.SlavePath());
    benchmark::DoNotOptimize(port.SendByte(0x85));
    ReadBack(pty.Master());
  }
}
BENCHMARK(TSerialOpenSendClose);

void PlainOpenSendClose(benchmark::State& state) {
  PtyDevice pty;
  for (auto _ : state) {
    const int fd = OpenRaw8N1(pty);
    WriteOne(fd, 0x85);
    ::close(fd);
    ReadBack(pty.Master());
  }
}
BENCHMARK(PlainOpenSendClose);

void TSerialSendByte(benchmark::State& state) {
  PtyDevice pty;
  TSerial port(2, 9600, pty.SlavePath());
  for (auto _ : state) {
    benchmark::DoNotOptimize(port.SendByte(0x85));
    ReadBack(pty.Master());
  }
}
BENCHMARK(TSerialSendByte);

void PlainWrite(benchmark::State& state) {
  PtyDevice pty;
  const int fd = OpenRaw8N1(pty);
  for (auto _ : state) {
    WriteOne(fd, 0x85);
    ReadBack(pty.Master());
  }
  ::close(fd);
}
BENCHMARK(PlainWrite);

}  // namespace

BENCHMARK_MAIN();
