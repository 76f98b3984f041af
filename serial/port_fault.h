// Why a port could not be opened or written to, as a value: the window puts it in Czech
// beside its box, the command line in English on standard error.
#pragma once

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

// The fault an errno of open or write stands for; Other for the rest.
TPortFault PortFaultOfErrno(int error);

// "COM2 (/dev/ttyUSB0): no such device": the port, its device and the cause.
std::string EnglishText(const TPortCause& cause);
// The same in Czech (UTF-8): "COM2 (/dev/ttyUSB0): zařízení neexistuje".
std::string CzechText(const TPortCause& cause);
// The same in the window's language.
std::string Text(const TPortCause& cause, zetl::TLanguage language);
