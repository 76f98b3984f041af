// Why a port could not be opened or written to, and what became of a byte, as values: the
// window says the cause in its language beside its box, the command line on standard error in
// the language of its other lines.
#pragma once

#include <cstdint>
#include <string>

#include "language.h"

enum class TPortFault {
  NoDeviceAssigned,  // COM<n> has no device under [Zarizeni] and no /dev/ttyS to stand in
  NoSuchDevice,
  PermissionDenied,  // the user is not in the dialout group
  Busy,              // another program holds the device
  DeviceError,       // the line reports an error: the device was unplugged or its far end closed
  BadSpeed,          // the speed (SystemText) is no line speed: zero or less
  // A line served on the network (tcp://HOST:PORT):
  BadAddress,        // the device is no tcp://HOST:PORT
  HostNotFound,      // the name does not resolve
  Refused,           // nothing listens there: the server is not running
  Unreachable,       // no route to the host or its network
  ConnectTimedOut,   // no answer within the connect time-out
  ConnectionClosed,  // the server closed the connection
  Other,             // the system's own words in SystemText
};

struct TPortCause {
  std::string PortName;  // "COM2"
  std::string Device;    // the device as configured; empty when none is assigned
  TPortFault Fault = TPortFault::Other;
  std::string SystemText;  // for Other
};

// What became of a port, as a sentence that names it.
enum class TPortProblem {
  Unavailable,  // "Port COM2 není k dispozici", "Port COM2 is not available"
  WriteFailed,  // "Zápis na port COM2 selhal", "Writing to port COM2 failed"
};

// "COM<n>", the port's name in every message, with a minus sign for a negative number.
std::string PortName(int32_t portNumber);

// The fault an errno of open or write stands for; Other for the rest.
TPortFault PortFaultOfErrno(int error);

// The port, its device and the cause: "COM2 (/dev/ttyUSB0): zařízení neexistuje",
// "COM2 (/dev/ttyUSB0): no such device".
std::string Text(const TPortCause& cause, zetl::TLanguage language);
// The problem of the port with that number, in the language.
std::string Text(TPortProblem problem, int32_t portNumber, zetl::TLanguage language);

// What became of a byte: taken, not taken within the time-out (the line gives no answer), or
// refused by the line with an error. True when taken.
struct TSendResult {
  enum TOutcome { Sent, TimedOut, Failed } Outcome = Sent;
  TPortCause Cause;  // for Failed

  explicit operator bool() const { return Outcome == Sent; }
};
