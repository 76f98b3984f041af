// The TCP connection to rigctld behind a small interface. Qt Network and the libraries it
// brings (Kerberos, libproxy) live in a module of their own, zetl-rig.so, loaded when the
// program first connects to a rig, so a window or a command that never follows a rig does
// not pay for them.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace zetl {

enum class TRigSocketError { HostNotFound, Refused, Closed, Other };

// What the socket reports, from the message loop or from within ConnectTo.
class TRigSocketEvents {
 public:
  virtual void OnConnected() = 0;
  virtual void OnReadyRead() = 0;
  virtual void OnFailed(TRigSocketError error, const QString& text) = 0;

 protected:
  ~TRigSocketEvents() = default;
};

class TRigSocket {
 public:
  // Drops the connection without reporting anything.
  virtual ~TRigSocket() = default;
  virtual void ConnectTo(const QString& host, quint16 port) = 0;
  // Drops the connection and anything unread, without reporting anything.
  virtual void Abort() = 0;
  virtual void Write(const QByteArray& bytes) = 0;
  virtual QByteArray Read(qint64 maxBytes) = 0;
  virtual qint64 BytesAvailable() const = 0;
};

// The module's entry: a socket that reports to events and stops reading from the network
// once readLimit bytes wait unread, so a flood stays in the kernel.
using TRigSocketEntry = TRigSocket* (*)(TRigSocketEvents* events, qint64 readLimit);
inline constexpr const char* RigSocketEntryName = "zetl_rig_socket";

struct TRigSocketOpening {
  std::unique_ptr<TRigSocket> Socket;  // null when the module cannot be loaded
  QString Error;
};

// A socket from zetl-rig.so, which is loaded on the first call.
TRigSocketOpening OpenRigSocket(TRigSocketEvents& events, qint64 readLimit);

// For programs that link the socket in (the tests, the benchmarks): OpenRigSocket uses entry
// and never loads the module.
void UseLinkedRigSocket(TRigSocketEntry entry);

}  // namespace zetl

// Defined by zetl-rig.so, and by the zetl_rig_socket library for programs that link it in.
extern "C" zetl::TRigSocket* zetl_rig_socket(zetl::TRigSocketEvents* events, qint64 readLimit);
