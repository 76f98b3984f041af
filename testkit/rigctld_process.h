// hamlib's rigctld beside a test or a benchmark: the dummy rig (model 1) with PTT through the
// rig, on a free loopback port, and requests of the caller's own on a control connection that
// stays open, as another program sharing that rigctld would send them ("F 7074000", "T 1").
// rigctld 4.5 may drop a connection it accepts while it closes another, so the control
// connection is never closed while rigctld runs.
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

  // Starts it, or starts it again on the same port, and waits up to 5 s until it takes the
  // control connection. False with Failure saying why: rigctld is missing (Debian package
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
      Control_.abort();
      Control_.connectToHost(QHostAddress::LocalHost, Port);
      if (Control_.waitForConnected(1000)) return true;
    }
    return Fail(QStringLiteral("rigctld does not listen on port %1").arg(Port));
  }

  // Kills it as a crash would: its clients find the connection gone.
  void Kill() {
    Process_.kill();
    Process_.waitForFinished(5000);
    Control_.abort();
  }

  // One request and its one-line reply, without the line end ("RPRT 0"); when rigctld does
  // not answer within 2 s, what went wrong instead.
  QByteArray Ask(const QByteArray& command) {
    if (Control_.state() != QAbstractSocket::ConnectedState) return "not started";
    Control_.write(command + '\n');
    while (!Control_.canReadLine() && Control_.waitForReadyRead(2000)) {
    }
    if (!Control_.canReadLine())
      return "no reply: " + Control_.errorString().toUtf8() + ", got \"" + Control_.readAll() + '"';
    return Control_.readLine().trimmed();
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
  QTcpSocket Control_;
};
