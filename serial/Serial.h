// One open serial port to the tuning processor. The constructor opens and configures the
// device exclusively, SendByte writes one byte, the destructor closes the device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "errors.h"

class QSerialPort;

// A port that cannot be opened: "Port COM<n> není k dispozici".
class TSerialException : public zetl::Exception {
 public:
  using zetl::Exception::Exception;
};

// "COM<n>", the port's name in every message, with a minus sign for a negative number.
std::string PortName(int32_t portNumber);
// The error for a port that is not available: "Port COM<n> není k dispozici".
TSerialException PortUnavailable(int32_t portNumber);

class TSerial {
 public:
  static constexpr int WriteTimeoutMs = 12;  // 2 ms per byte plus 10 ms
  static constexpr int DrainLimitMs = 250;   // what the close waits for unsent output

  // Opens devicePath as "COM<portNumber>" at baudRate, 8N1, no flow control, DTR and RTS
  // inactive. Raises TSerialException when the device cannot be opened or is held.
  TSerial(int32_t portNumber, int32_t baudRate, const std::string& devicePath);
  ~TSerial();
  TSerial(const TSerial&) = delete;
  TSerial& operator=(const TSerial&) = delete;

  // Writes exactly this byte within the write time-out; true when the byte was taken.
  bool SendByte(uint8_t value);
  // Applies the line settings with this speed; a refused speed is ignored.
  void SetBaudRate(int32_t baudRate);

 private:
  std::unique_ptr<QSerialPort> Handle;
};
