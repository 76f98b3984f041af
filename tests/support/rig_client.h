// One client connection to a rigctld-speaking server on the loopback address, a request and
// the first line of its reply at a time.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

class RigClient {
 public:
  explicit RigClient(quint16 port) {
    Socket.connectToHost(QHostAddress::LocalHost, port);
    Connected = Socket.waitForConnected(5000);
  }
  // The reply's first line, without its "\n"; "" when none comes within 5 s.
  QByteArray Ask(const QByteArray& request) {
    Socket.write(request + "\n");
    Socket.waitForBytesWritten(5000);
    while (!Socket.canReadLine())
      if (!Socket.waitForReadyRead(5000)) return {};
    return Socket.readLine().chopped(1);
  }
  QTcpSocket Socket;
  bool Connected = false;
};
