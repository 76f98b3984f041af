// zetl-sim running beside the test: it publishes its terminal under a link path and reports
// every byte that arrives ("12:00:00.000 0x55  in: 4 16 64 256 pF  ...").
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

class TSimulatorProcess {
 public:
  explicit TSimulatorProcess(const QString& linkPath) {
    Process.setProgram(QStringLiteral(ZETL_SIM_PATH));
    Process.setArguments({QStringLiteral("--link"), linkPath});
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start();
    Ready = NextLine(5000).contains(QStringLiteral("ready ") + linkPath);
  }
  ~TSimulatorProcess() {
    Process.terminate();
    if (!Process.waitForFinished(5000)) Process.kill();
    Process.waitForFinished();
  }
  TSimulatorProcess(const TSimulatorProcess&) = delete;
  TSimulatorProcess& operator=(const TSimulatorProcess&) = delete;

  bool Ready = false;

  // The next byte reported within timeoutMs, or -1.
  int NextByte(int timeoutMs) {
    for (const QDeadlineTimer deadline(timeoutMs);;) {
      const QString line = NextLine(static_cast<int>(deadline.remainingTime()));
      if (line.isEmpty()) return -1;
      bool ok = false;
      const int byte = line.section(u' ', 1, 1).toInt(&ok, 16);
      if (ok && line.contains(QStringLiteral("  in: "))) return byte;
    }
  }

 private:
  // The next line of output, or "" when none comes within timeoutMs.
  QString NextLine(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!Process.canReadLine()) {
      const int left = static_cast<int>(deadline.remainingTime());
      if (left <= 0 || !Process.waitForReadyRead(left)) return {};
    }
    return QString::fromUtf8(Process.readLine()).trimmed();
  }

  QProcess Process;
};
