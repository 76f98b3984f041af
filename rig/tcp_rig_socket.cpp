// The rig socket on Qt Network's QTcpSocket: the whole of zetl-rig.so.
#include <QNetworkProxy>
#include <QTcpSocket>

#include "rig_socket.h"

namespace zetl {
namespace {

TRigSocketError ErrorOf(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::HostNotFoundError:
      return TRigSocketError::HostNotFound;
    case QAbstractSocket::ConnectionRefusedError:
      return TRigSocketError::Refused;
    case QAbstractSocket::RemoteHostClosedError:
      return TRigSocketError::Closed;
    default:
      return TRigSocketError::Other;
  }
}

class TTcpRigSocket final : public TRigSocket {
 public:
  TTcpRigSocket(TRigSocketEvents& events, qint64 readLimit) {
    // rigctld is on this machine or the shack's network, never behind a proxy.
    Socket.setProxy(QNetworkProxy::NoProxy);
    // Qt stops reading from the network once this much waits unread.
    Socket.setReadBufferSize(readLimit);
    QObject::connect(&Socket, &QTcpSocket::connected, [&events] { events.OnConnected(); });
    QObject::connect(&Socket, &QTcpSocket::readyRead, [&events] { events.OnReadyRead(); });
    QObject::connect(&Socket, &QTcpSocket::errorOccurred, [this, &events] {
      events.OnFailed(ErrorOf(Socket.error()), Socket.errorString());
    });
  }
  ~TTcpRigSocket() override {
    Socket.disconnect();
    Socket.abort();
  }

  void ConnectTo(const QString& host, quint16 port) override { Socket.connectToHost(host, port); }
  void Abort() override { Socket.abort(); }
  void Write(const QByteArray& bytes) override { Socket.write(bytes); }
  QByteArray Read(qint64 maxBytes) override { return Socket.read(maxBytes); }
  qint64 BytesAvailable() const override { return Socket.bytesAvailable(); }

 private:
  QTcpSocket Socket;
};

}  // namespace
}  // namespace zetl

extern "C" __attribute__((visibility("default"))) zetl::TRigSocket* zetl_rig_socket(
    zetl::TRigSocketEvents* events, qint64 readLimit) {
  return new zetl::TTcpRigSocket(*events, readLimit);
}
