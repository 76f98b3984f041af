// hamlib's rigctld beside a test or a benchmark: the dummy rig (model 1) with PTT through the
// rig, on a free loopback port, and requests of the caller's own on it, as another program
// sharing that rigctld would send them ("F 7074000", "T 1").
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// A loopback port nobody listens on at the moment of asking.
inline quint16 FreeLoopbackPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

class TRigctldProcess {
 public:
  // options: rigctld's own, added to the dummy rig's (e.g. "--vfo").
  explicit TRigctldProcess(QStringList options = {}, quint16 port = FreeLoopbackPort())
      : Port(port), Options_(std::move(options)) {}
  ~TRigctldProcess() { Kill(); }
  TRigctldProcess(const TRigctldProcess&) = delete;
  TRigctldProcess& operator=(const TRigctldProcess&) = delete;

  // Starts it, or starts it again on the same port, and waits up to 5 s until it takes
  // connections. False with Failure saying why: rigctld is missing (Debian package
  // libhamlib-utils), did not start or did not listen.
  bool Start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rigctld"));
    if (program.isEmpty())
      return Fail(QStringLiteral("rigctld is not on PATH: install libhamlib-utils"));
    Process_.start(program, QStringList{"-m", "1", "-P", "RIG", "-t", QString::number(Port), "-T",
                                        "127.0.0.1"} +
                                Options_);
    if (!Process_.waitForStarted(5000)) return Fail(Process_.errorString());
    for (const QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(50)) {
      if (Process_.state() != QProcess::Running)
        return Fail(QStringLiteral("rigctld ended: ") + Process_.readAllStandardError());
      QTcpSocket probe;
      probe.connectToHost(QHostAddress::LocalHost, Port);
      if (probe.waitForConnected(100)) return true;
    }
    return Fail(QStringLiteral("rigctld does not listen on port %1").arg(Port));
  }

  // Kills it as a crash would: its clients find the connection gone.
  void Kill() {
    Process_.kill();
    Process_.waitForFinished(5000);
  }

  // One request and its one-line reply, without the line end ("RPRT 0"), on a connection
  // of its own; "no connection" or "" when rigctld does not answer within 2 s.
  QByteArray Ask(const QByteArray& command) const {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, Port);
    if (!socket.waitForConnected(2000)) return "no connection";
    socket.write(command + '\n');
    while (!socket.canReadLine() && socket.waitForReadyRead(2000)) {
    }
    return socket.readLine().trimmed();
  }

  const quint16 Port;
  QString Failure;

 private:
  bool Fail(const QString& why) {
    Failure = why;
    return false;
  }

  QStringList Options_;
  QProcess Process_;
};
