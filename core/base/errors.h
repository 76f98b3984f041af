// Errors that carry a message text. Every failure of the program is one of these;
// the window shows the message of any that escapes a handler.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "language.h"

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

// A loop whose diameters give no positive inductance: no capacitance can tune it. The
// message, in Czech for the window, names both diameters; English() says the same.
class ENoInductance : public Exception {
 public:
  ENoInductance(const std::string& czech, std::string english)
      : Exception(czech), English_(std::move(english)) {}
  const std::string& English() const { return English_; }

 private:
  std::string English_;
};

// The English of an error whose message is Czech; empty for the others, which speak English
// as the program always has.
inline std::string OwnEnglish(const std::exception& error) {
  const auto* czech = dynamic_cast<const ENoInductance*>(&error);
  return czech ? czech->English() : std::string();
}

// An error's words in the language.
inline std::string Text(const std::exception& error, TLanguage language) {
  std::string english = language == TLanguage::English ? OwnEnglish(error) : std::string();
  return english.empty() ? error.what() : english;
}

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
