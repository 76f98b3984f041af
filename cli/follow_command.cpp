// zetl follow: retunes the loop as the transceiver's frequency moves, without a window, until
// SIGINT or SIGTERM. One line per retune on standard output, one per change of state on
// standard error.
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cmath>
#include <csignal>

#include "calibration_json.h"
#include "commands.h"
#include "errors.h"
#include "exit_status.h"
#include "loop_follower.h"
#include "rig_address.h"

namespace zetl::cli {

namespace {

// A signal only writes a byte here; the message loop reads it and ends in order.
int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  (void)::write(SignalPipe[1], &byte, 1);
}

bool CatchTerminationSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

// "2026-12-16T19:04:05.123Z 7074000 86 +3500": time, frequency in Hz, byte, offset in Hz.
QString RetuneLine(const TLoopController& loop, qint64 hz) {
  QString offset = QStringLiteral("-");
  try {
    if (const auto readout = loop.Readout(); readout && readout->OffsetHz)
      offset = QString::asprintf("%+.0f", *readout->OffsetHz);
  } catch (const Exception&) {
  }
  return QStringLiteral("%1 %2 %3 %4")
      .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
      .arg(hz)
      .arg(loop.Parameters().ControlByte)
      .arg(offset);
}

}  // namespace

TCommandEnd RunFollow(const QCommandLineParser& parser, const TOptions& options,
                      const QStringList& args, TLanguage /*language: its lines are English*/) {
  if (!args.isEmpty()) {
    PrintError(QStringLiteral("follow takes no arguments. See zetl --help."));
    return TOutcome::Usage;
  }
  const std::string path = SettingsPath(parser, options);
  TLoopController loop;
  TStartupFill fill;
  if (!LoadLoop(loop, path, fill)) return TOutcome::SettingsUnreadable;
  TFollowSettings settings = LoadFollowSettings(path);
  const std::optional<TRigAddress> address = RigAddressOption(parser, options, path);
  if (!address) return TOutcome::Usage;
  settings.Address = *address;
  if (!CatchTerminationSignals()) {
    PrintError(QStringLiteral("Cannot catch SIGINT and SIGTERM."));
    return TOutcome::Usage;
  }

  TRigLink link;
  TLoopFollower follower(loop, link);
  QObject::connect(&follower, &TLoopFollower::Changed, [](const TFollowEvent& event) {
    PrintError(QString::fromStdString(Text(event, TLanguage::English)));
  });
  // A line for each retune byte that went out; the follower says on standard error why one
  // did not. A line that cannot be written ends the command.
  const TLineByteListening retunes = loop.ListenToLine([&loop](const TLineByte& byte) {
    if (byte.Source != TByteSource::Retune) return;
    PrintPortCause(byte.Result, TLanguage::English);
    // Each time: every retune then sends the model's byte.
    if (const QString warning = CalibrationNotUsedWarning(loop); !warning.isEmpty())
      PrintError(warning);
    if (byte.Sent && byte.FrequencyHz && !PrintResultLine(RetuneLine(loop, *byte.FrequencyHz)))
      QCoreApplication::exit(ExitOutputFailure);
  });
  QSocketNotifier termination(SignalPipe[0], QSocketNotifier::Read);
  QObject::connect(&termination, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });

  follower.Start(settings);
  const int status = QCoreApplication::exec();
  follower.Stop();
  loop.Release();
  return status == ExitOutputFailure ? TOutcome::OutputFailed : TOutcome::Done;
}

}  // namespace zetl::cli
