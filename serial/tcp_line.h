// The tuning processor's line served on the network, as a raw TCP connection that carries the
// bytes unchanged (ser2net's raw mode). The device is named tcp://HOST:PORT; the speed and
// framing of the serial line at the far end are the server's, not ours. Plain POSIX sockets:
// the serial link stays free of Qt Network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "port_fault.h"

// Whether device names a line on the network rather than a serial device.
bool IsNetworkLine(const std::string& device);

// "Linka COM2 (tcp://…): rychlost a formát nastavuje server": what the readout says of a
// network line, whose line settings belong to the server.
std::string NetworkLineText(const std::string& portName, const std::string& device,
                            zetl::TLanguage language);

class TTcpLine {
 public:
  static constexpr int ConnectTimeoutMs = 2000;

  TTcpLine() = default;
  ~TTcpLine();
  TTcpLine(const TTcpLine&) = delete;
  TTcpLine& operator=(const TTcpLine&) = delete;

  // Connects to device (tcp://HOST:PORT) within connectTimeoutMs; the cause when it cannot.
  // One program on this machine at a time holds an address, as with a serial device.
  std::optional<TPortCause> Open(const std::string& portName, const std::string& device,
                                 int connectTimeoutMs = ConnectTimeoutMs);

  // Hands exactly this byte to the connection within timeoutMs.
  TSendResult SendByte(uint8_t value, int timeoutMs);

 private:
  std::optional<TPortCause> ConnectTo(const std::string& host, const std::string& port,
                                      int timeoutMs);
  void Close();

  int Socket_ = -1;
  int Lock_ = -1;  // the lock file that keeps the address to us
  std::string PortName_;
  std::string Device_;
};
