// One open serial port to the tuning processor. The constructor opens and configures the
// device exclusively, SendByte writes one byte, the destructor closes the device.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "errors.h"
#include "port_fault.h"

class QSerialPort;
class TTcpLine;

// A port that cannot be opened: "Port COM<n> není k dispozici" as its message, with the port
// and the cause as values for a text in another language.
class TSerialException : public zetl::Exception {
 public:
  TSerialException(int32_t portNumber, TPortCause cause);

  int32_t PortNumber;
  std::optional<TPortCause> Cause;
};

class TSerial {
 public:
  static constexpr int WriteTimeoutMs = 12;  // 2 ms per byte plus 10 ms
  static constexpr int DrainLimitMs = 250;   // what the close waits for unsent output

  // Opens devicePath as "COM<portNumber>" at baudRate, 8N1, no flow control, DTR and RTS
  // inactive. Raises TSerialException when the device cannot be opened or is held; it says
  // nothing itself, and the caller shows the cause where its operator looks. A device
  // tcp://HOST:PORT is a line served on the network (tcp_line.h), whose settings are the
  // server's.
  TSerial(int32_t portNumber, int32_t baudRate, const std::string& devicePath);
  ~TSerial();
  TSerial(const TSerial&) = delete;
  TSerial& operator=(const TSerial&) = delete;

  // Writes exactly this byte within the write time-out.
  TSendResult SendByte(uint8_t value);
  // Applies the line settings with this speed; a refused speed is ignored.
  void SetBaudRate(int32_t baudRate);
  // Whether the line is on the network, its settings then the server's.
  bool ServerSetsLine() const { return Network_ != nullptr; }

 private:
  std::unique_ptr<QSerialPort> Handle;
  std::unique_ptr<TTcpLine> Network_;  // instead of Handle for a line on the network
  std::string PortName_;
  std::string Device_;
};
