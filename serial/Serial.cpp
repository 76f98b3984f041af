#include "Serial.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <QSerialPort>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Why devicePath did not open, in words that tell the operator what to fix; empty when
// the port is open and held by us alone.
std::string OpenExclusively(QSerialPort& port, const std::string& portName,
                            const std::string& devicePath) {
  if (devicePath.empty())
    return "no device is assigned; add " + portName + "=<device> to [Zarizeni] in nastaveni.ini";
  // Every path to the device meets the same locks under its one canonical name.
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(devicePath, error);
  if (error == std::errc::no_such_file_or_directory) return "no such device";
  if (error) return error.message();

  port.setPortName(QFile::decodeName(device.c_str()));
  // Write only: nothing is ever read from the line.
  if (!port.open(QIODevice::WriteOnly)) {
    switch (port.error()) {
      case QSerialPort::DeviceNotFoundError:
        return "no such device";
      case QSerialPort::PermissionError:
        if (::access(device.c_str(), W_OK) != 0 && errno == EACCES)
          return "permission denied; the user must be in the dialout group "
                 "(sudo usermod -aG dialout $USER, then log in again)";
        return "busy, held by another program";
      default:
        return port.errorString().toStdString();
    }
  }
  // The terminal's exclusive mode does not stop root, and the lock file stops only those
  // who look for it; a lock on the device itself holds off every program that locks.
  if (::flock(static_cast<int>(port.handle()), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    port.close();
    return "busy, held by another program";
  }
  return {};
}

}  // namespace

std::string PortName(int32_t portNumber) { return "COM" + std::to_string(portNumber); }

TSerialException PortUnavailable(int32_t portNumber) {
  return TSerialException("Port " + PortName(portNumber) + " není k dispozici");
}

TSerial::TSerial(int32_t portNumber, int32_t baudRate, const std::string& devicePath)
    : Handle(std::make_unique<QSerialPort>()) {
  const std::string portName = PortName(portNumber);
  // The driver refuses such a speed and would leave the line at whatever speed it had.
  const std::string reason =
      baudRate > 0 ? OpenExclusively(*Handle, portName, devicePath)
                   : "the speed " + std::to_string(baudRate) +
                         " Bd is no line speed; set Rychlost in nastaveni.ini to one such as 9600";
  if (!reason.empty()) {
    const std::string device = devicePath.empty() ? "" : " (" + devicePath + ")";
    std::fprintf(stderr, "zetl: %s%s: %s\n", portName.c_str(), device.c_str(), reason.c_str());
    throw PortUnavailable(portNumber);
  }
  SetBaudRate(baudRate);
}

// Closing puts back the line settings the device had before; a byte still on its way out
// would then leave at the wrong speed. So the close waits, a bounded time (long enough for
// one byte at 110 Bd), until the driver has sent what it holds. Destroying the QSerialPort
// closes the device, which also drops the lock.
TSerial::~TSerial() {
  const int fd = static_cast<int>(Handle->handle());
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(DrainLimitMs);
  int queued = 0;
  while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TSerial::SetBaudRate(int32_t baudRate) {
  // No result is examined: a speed the device refuses leaves the one it has, and a
  // pseudo-terminal refuses the modem lines.
  Handle->setBaudRate(baudRate);
  Handle->setDataBits(QSerialPort::Data8);
  Handle->setParity(QSerialPort::NoParity);
  Handle->setStopBits(QSerialPort::OneStop);
  Handle->setFlowControl(QSerialPort::NoFlowControl);
  Handle->setDataTerminalReady(false);
  Handle->setRequestToSend(false);
}

bool TSerial::SendByte(uint8_t value) {
  // Straight to the descriptor, bypassing QSerialPort's write buffer: a byte that misses the
  // time-out must not wait there and go out with a later one.
  const int fd = static_cast<int>(Handle->handle());
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(WriteTimeoutMs);
  for (;;) {
    const ssize_t written = ::write(fd, &value, 1);
    if (written == 1) return true;
    if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd out{fd, POLLOUT, 0};
    const timespec wait{0, static_cast<long>(left.count())};
    ::ppoll(&out, 1, &wait, nullptr);
  }
}
