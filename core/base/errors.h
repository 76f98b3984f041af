// Errors that carry a message text. Every failure of the program is one of these;
// the window shows the message of any that escapes a handler.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace zetl {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  std::string Message() const { return what(); }
};

// A text that is no integer text: "'%s' is not a valid integer value".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Arithmetic faults of the tuning calculation.
class EMathError : public Exception {
 public:
  using Exception::Exception;
};
class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};
class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};
class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError("Floating point overflow") {}
};

// The figures of a loop whose diameters give no positive inductance, in millimetres.
struct TNoInductance {
  double LoopDiameterMm = 0;
  double WireDiameterMm = 0;
};

// A loop whose diameters give no positive inductance: no capacitance can tune it. The
// message, in Czech for the window, names both diameters; Loop() holds them, for the same
// text in another language (error_text.h).
class ENoInductance : public Exception {
 public:
  explicit ENoInductance(TNoInductance loop);
  const TNoInductance& Loop() const { return Loop_; }

 private:
  TNoInductance Loop_;
};

// A tuning readout asked for on figures no loop can have.
class EReadoutInput : public Exception {
 public:
  using Exception::Exception;
};

// Why a settings file was not written: the cause shown beside the message.
struct TFileFault {
  enum class TKind {
    None,
    Locked,             // another writer held the file past the time-out
    TooLarge,           // the file is larger than any settings file the program reads
    Unreadable,         // the file is there but its content cannot be read (Error)
    NotRegularFile,     // a directory, a FIFO, a device
    FileReadOnly,       // the file refuses writing
    DirectoryReadOnly,  // its directory refuses a new file
    System,             // any other refusal of the system (Error)
  };
  TKind Kind = TKind::None;
  int Error = 0;  // the system's error number, where it has one

  explicit operator bool() const { return Kind != TKind::None; }
};

// A settings file that cannot be written: "Unable to write to %s", and why.
class EIniFileException : public Exception {
 public:
  explicit EIniFileException(const std::string& message, TFileFault fault = {})
      : Exception(message), Fault_(fault) {}
  const TFileFault& Fault() const { return Fault_; }

 private:
  TFileFault Fault_;
};

}  // namespace zetl
