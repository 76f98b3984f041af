#include "Serial.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <QSerialPort>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tcp_line.h"

namespace {

using Clock = std::chrono::steady_clock;

TPortCause Cause(const std::string& portName, const std::string& devicePath, TPortFault fault,
                 std::string systemText = {}) {
  return {portName, devicePath, fault, std::move(systemText)};
}

// Why devicePath did not open; nothing when the port is open and held by us alone.
std::optional<TPortCause> OpenExclusively(QSerialPort& port, const std::string& portName,
                                          const std::string& devicePath) {
  const auto fault = [&](TPortFault kind, std::string systemText = {}) {
    return Cause(portName, devicePath, kind, std::move(systemText));
  };
  if (devicePath.empty()) return fault(TPortFault::NoDeviceAssigned);
  // Every path to the device meets the same locks under its one canonical name.
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(devicePath, error);
  if (error == std::errc::no_such_file_or_directory) return fault(TPortFault::NoSuchDevice);
  if (error) return fault(PortFaultOfErrno(error.value()), error.message());

  port.setPortName(QFile::decodeName(device.c_str()));
  // Write only: nothing is ever read from the line.
  if (!port.open(QIODevice::WriteOnly)) {
    switch (port.error()) {
      case QSerialPort::DeviceNotFoundError:
        return fault(TPortFault::NoSuchDevice);
      case QSerialPort::PermissionError:
        if (::access(device.c_str(), W_OK) != 0 && errno == EACCES)
          return fault(TPortFault::PermissionDenied);
        return fault(TPortFault::Busy);
      default:
        return fault(TPortFault::Other, port.errorString().toStdString());
    }
  }
  // The terminal's exclusive mode does not stop root, and the lock file stops only those
  // who look for it; a lock on the device itself holds off every program that locks.
  if (::flock(static_cast<int>(port.handle()), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    port.close();
    return fault(TPortFault::Busy);
  }
  return std::nullopt;
}

}  // namespace

TSerialException::TSerialException(int32_t portNumber, TPortCause cause)
    : zetl::Exception(Text(TPortProblem::Unavailable, portNumber, zetl::TLanguage::Czech)),
      PortNumber(portNumber),
      Cause(std::move(cause)) {}

TSerial::TSerial(int32_t portNumber, int32_t baudRate, const std::string& devicePath)
    : Handle(std::make_unique<QSerialPort>()),
      PortName_(PortName(portNumber)),
      Device_(devicePath) {
  std::optional<TPortCause> cause;
  if (IsNetworkLine(devicePath)) {
    // The server sets the line, so the speed is no concern of ours.
    Network_ = std::make_unique<TTcpLine>();
    cause = Network_->Open(PortName_, devicePath);
  } else if (baudRate > 0) {
    cause = OpenExclusively(*Handle, PortName_, devicePath);
  } else {
    // The driver refuses such a speed and would leave the line at whatever speed it had.
    cause = TPortCause{PortName_, devicePath, TPortFault::BadSpeed, std::to_string(baudRate)};
  }
  if (cause) throw TSerialException(portNumber, std::move(*cause));
  SetBaudRate(baudRate);
}

// Closing puts back the line settings the device had before; a byte still on its way out
// would then leave at the wrong speed. So the close waits, a bounded time (long enough for
// one byte at 110 Bd), until the driver has sent what it holds. Destroying the QSerialPort
// closes the device, which also drops the lock.
TSerial::~TSerial() {
  if (Network_) return;  // the connection's close sends what it holds
  const int fd = static_cast<int>(Handle->handle());
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(DrainLimitMs);
  int queued = 0;
  while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TSerial::SetBaudRate(int32_t baudRate) {
  if (Network_) return;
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

TSendResult TSerial::SendByte(uint8_t value) {
  if (Network_) return Network_->SendByte(value, WriteTimeoutMs);
  // Straight to the descriptor, bypassing QSerialPort's write buffer: a byte that misses the
  // time-out must not wait there and go out with a later one.
  const int fd = static_cast<int>(Handle->handle());
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(WriteTimeoutMs);
  for (;;) {
    const ssize_t written = ::write(fd, &value, 1);
    if (written == 1) return {};
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
      const int error = errno;
      return {TSendResult::Failed,
              Cause(PortName_, Device_, PortFaultOfErrno(error), std::strerror(error))};
    }
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) return {TSendResult::TimedOut, {}};
    pollfd out{fd, POLLOUT, 0};
    const timespec wait{0, static_cast<long>(left.count())};
    ::ppoll(&out, 1, &wait, nullptr);
  }
}
