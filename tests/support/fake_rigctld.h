// Peers of the test's own on loopback that speak rigctld's protocol badly: replies by a
// table, silence, a hang-up within a line, a flood of bytes. They run on the test's message
// loop (QTRY_*, QTest::qWait).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <functional>
#include <memory>

// Answer gets each request line, without its "\n".
class TFakeRigctld {
 public:
  using TAnswer = std::function<void(QTcpSocket& client, const QByteArray& request)>;

  explicit TFakeRigctld(TAnswer answer) : Answer_(std::move(answer)) {
    Server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&Server_, &QTcpServer::newConnection, &Server_, [this] {
      while (QTcpSocket* client = Server_.nextPendingConnection()) {
        ++Connections;
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
          while (client->canReadLine()) {
            const QByteArray request = client->readLine().chopped(1);
            Requests.push_back(request);
            Answer_(*client, request);
          }
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
      }
    });
  }

  quint16 Port() const { return Server_.serverPort(); }

  int Connections = 0;
  QList<QByteArray> Requests;

 private:
  TAnswer Answer_;
  QTcpServer Server_;
};

// Replies to \chk_vfo, f and t by a table, and hangs up after the reply to f when told;
// requests it does not know go unanswered.
inline TFakeRigctld::TAnswer Replies(QByteArray vfoMode, QByteArray frequency, QByteArray ptt,
                                     bool closeAfterFrequency = false) {
  return [=](QTcpSocket& client, const QByteArray& request) {
    if (request == "\\chk_vfo") client.write(vfoMode);
    if (request == "t") client.write(ptt);
    if (request != "f") return;
    client.write(frequency);
    if (closeAfterFrequency) client.disconnectFromHost();
  };
}

// Takes every request and never answers.
inline TFakeRigctld::TAnswer Silence() {
  return [](QTcpSocket&, const QByteArray&) {};
}

// What Flood did over all its connections.
struct TFloodRecord {
  qint64 MostWritten = 0;  // the most bytes one connection took before it ended
  int HungUp = 0;          // connections the peer closed
};

// From the first request on, pours bytes without a line end, as fast as the peer takes
// them, until perConnection bytes have gone.
inline TFakeRigctld::TAnswer Flood(qint64 perConnection, TFloodRecord& record) {
  return [perConnection, &record](QTcpSocket& client, const QByteArray&) {
    const QByteArray chunk(64 << 10, 'A');
    auto written = std::make_shared<qint64>(0);
    const auto pour = [&client, &record, perConnection, chunk, written] {
      while (*written < perConnection && client.bytesToWrite() < chunk.size()) {
        if (client.write(chunk) != chunk.size()) return;
        *written += chunk.size();
        record.MostWritten = std::max(record.MostWritten, *written);
      }
    };
    QObject::connect(&client, &QTcpSocket::bytesWritten, &client, pour);
    QObject::connect(&client, &QTcpSocket::disconnected, &client, [&record] { ++record.HungUp; });
    pour();
  };
}
