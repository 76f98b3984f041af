// zetl-sim running beside a test. It publishes its terminal under a link path and shows every
// byte that arrives with the bank it switches and the line it came on:
// "12:00:00.000 0x55  in: 4 16 64 256 pF  switched: 340 pF  line: 9600 8N1, no flow control".
// The line is the one the sending port set while it is still open when the byte is read, and
// "unknown" when it has closed by then. With "--rig", QString::number(port) among the options it
// also answers rigctld's protocol for a receiver on a simulated loop (FreeLoopbackPort gives a
// port), and each byte's line ends in "  ptt: off" or "  ptt: on". With "--tcp", "0" among the
// options it serves the line on TCP instead, and Link is its device, "tcp://127.0.0.1:PORT".
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "Serial.h"

class TSimulatorProcess {
 public:
  explicit TSimulatorProcess(const QString& linkPath, const QStringList& options = {})
      : Link(linkPath) {
    const bool tcp = options.contains(QStringLiteral("--tcp"));
    Process.setProgram(QStringLiteral(ZETL_SIM_PATH));
    Process.setArguments((tcp ? QStringList{} : QStringList{QStringLiteral("--link"), linkPath}) +
                         options);
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start();
    const QString ready = tcp ? QStringLiteral("ready tcp://")
                              : QStringLiteral("ready ") + linkPath + QStringLiteral(" -> ");
    Ready = ReadThrough(ready, StartLines, 5000);
    if (tcp && Ready) Link = StartLines.last().section(u' ', 1);
  }
  ~TSimulatorProcess() {
    Process.terminate();
    if (!Process.waitForFinished(5000)) Process.kill();
    Process.waitForFinished();
  }
  TSimulatorProcess(const TSimulatorProcess&) = delete;
  TSimulatorProcess& operator=(const TSimulatorProcess&) = delete;

  // The byte LinesThroughMarker sends: the whole bank switched in, so a test that uses it
  // must send no such byte itself.
  static constexpr uint8_t MarkerByte = 0xFF;

  QString Link;
  bool Ready = false;
  QStringList StartLines;  // through "ready": with --rig, the true loop's figures first

  // The lines shown from here on, time of day cut off, through the first that starts with
  // `start`; when that one does not come within timeoutMs, the lines that came instead.
  QStringList LinesThrough(const QString& start, int timeoutMs = 5000) {
    QStringList lines;
    ReadThrough(start, lines, timeoutMs);
    return lines;
  }

  // Sends the marker byte from a port of our own and returns the lines through it: every
  // byte sent to the device before it has been shown once it is. The port stays open until
  // then, so the marker's line shows our own port's 9600 Bd. A port that cannot be opened
  // gives its error as the only line.
  QStringList LinesThroughMarker() {
    try {
      TSerial port(9, 9600, Link.toStdString());
      if (!port.SendByte(MarkerByte)) return {QStringLiteral("(the marker was not sent)")};
      return LinesThrough(QString::asprintf("0x%02X ", MarkerByte));
    } catch (const TSerialException& error) {
      return {QStringLiteral("device not released: ") + QString::fromUtf8(error.what())};
    }
  }

  // The truly best byte from the lines of the start or of an F ("the best byte is N"), or -1.
  static int BestByte(const QStringList& lines) {
    static const QRegularExpression best(QStringLiteral("the best byte is (\\d+) "));
    for (const QString& line : lines)
      if (const auto match = best.match(line); match.hasMatch()) return match.captured(1).toInt();
    return -1;
  }

  // The next byte shown within timeoutMs, or -1.
  int NextByte(int timeoutMs) {
    for (const QDeadlineTimer deadline(timeoutMs);;) {
      const QString line = NextLine(deadline);
      if (line.isEmpty()) return -1;
      bool ok = false;
      const int byte = line.section(u' ', 0, 0).toInt(&ok, 16);
      if (ok && line.contains(QStringLiteral("  in: "))) return byte;
    }
  }

 private:
  // Reads into `lines` through the first line that starts with `start`; false when that
  // one does not come within timeoutMs.
  bool ReadThrough(const QString& start, QStringList& lines, int timeoutMs) {
    for (const QDeadlineTimer deadline(timeoutMs);;) {
      const QString line = NextLine(deadline);
      if (line.isEmpty()) return false;
      lines << line;
      if (line.startsWith(start)) return true;
    }
  }

  // The next line shown, time of day cut off, or "" when none comes before the deadline.
  QString NextLine(const QDeadlineTimer& deadline) {
    while (!Process.canReadLine()) {
      const auto left = deadline.remainingTime();
      if (left <= 0 || !Process.waitForReadyRead(static_cast<int>(left))) return {};
    }
    return QString::fromUtf8(Process.readLine()).trimmed().section(u' ', 1);
  }

  QProcess Process;
};
