// The serial port: a whole port cycle (open, configure, one byte, close) and one byte on an
// open port, each beside the same work done with plain system calls on the same
// pseudo-terminal. Every byte is read back on the master side, so the line never fills.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "Serial.h"
#include "pty_device.h"
#include "raw_line.h"

namespace {

using zetl::sim::PtyDevice;

void ReadBack(int master) {
  uint8_t byte = 0;
  if (::read(master, &byte, 1) != 1) std::abort();
  benchmark::DoNotOptimize(byte);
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
    const int fd = OpenRaw8N1(pty.SlavePath());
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
  const int fd = OpenRaw8N1(pty.SlavePath());
  for (auto _ : state) {
    WriteOne(fd, 0x85);
    ReadBack(pty.Master());
  }
  ::close(fd);
}
BENCHMARK(PlainWrite);

}  // namespace

BENCHMARK_MAIN();
