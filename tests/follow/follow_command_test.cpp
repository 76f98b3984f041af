// zetl follow as the operator or the user unit runs it: the real executable in a temporary
// current directory, a real rigctld with the dummy rig whose frequency and PTT the test
// sets, zetl-sim as the device; then servers of the test's own that misbehave.
#include <signal.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "follow_fixture.h"
#include "rigctld_process.h"
#include "simulator_process.h"

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

enum class TRun { Command, Window };

// zetl follow (or the window, on the offscreen platform) running in a directory, its output
// gathered while the test's message loop runs.
class TFollowCommand {
 public:
  TFollowCommand(const QString& directory, const QStringList& arguments = {},
                 TRun run = TRun::Command) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("DISPLAY"));  // zetl follow needs none
    if (run == TRun::Window)
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Process.setProcessEnvironment(environment);
    Process.setWorkingDirectory(directory);
    Process.setStandardInputFile(QProcess::nullDevice());
    const QStringList command =
        run == TRun::Command ? QStringList{QStringLiteral("follow")} : QStringList{};
    Process.start(QStringLiteral(ZETL_PATH), command + arguments);
  }
  ~TFollowCommand() {
    Process.kill();
    Process.waitForFinished(5000);
  }

  QString Out() { return Gathered(QProcess::StandardOutput, Out_); }
  QString Err() { return Gathered(QProcess::StandardError, Err_); }
  QStringList OutLines() { return Out().split(u'\n', Qt::SkipEmptyParts); }

  // Sends the signal; true when zetl then ends with status 0 within 5 s.
  bool EndsOn(int signal) {
    ::kill(static_cast<pid_t>(Process.processId()), signal);
    return Process.waitForFinished(5000) && Process.exitStatus() == QProcess::NormalExit &&
           Process.exitCode() == 0;
  }

  // Its peak resident memory so far (VmHWM), in KiB; -1 when it cannot be read.
  long PeakKiB() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(Process.processId()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
  }

  QProcess Process;

 private:
  QString Gathered(QProcess::ProcessChannel channel, QString& gathered) {
    Process.setReadChannel(channel);
    gathered += QString::fromUtf8(Process.readAll());
    return gathered;
  }

  QString Out_;
  QString Err_;
};

}  // namespace

class TFollowCommandTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<TSimulatorProcess> Simulator;

  // zetl-sim as the device, and the settings following 127.0.0.1:port, then extra lines.
  void PrepareDirectory(quint16 port, const QByteArray& extra = {}) {
    const QString device = Dir->filePath(QStringLiteral("sim"));
    Simulator = std::make_unique<TSimulatorProcess>(device);
    QVERIFY(Simulator->Ready);
    QFile settings(Dir->filePath(QStringLiteral("nastaveni.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(FollowSettings(device, port) + extra);
  }

  static QString Following(quint16 port) {
    return QStringLiteral("zetl: following the transceiver (127.0.0.1:%1)\n").arg(port);
  }

 private slots:
  void init() { Dir = std::make_unique<QTemporaryDir>(); }
  void cleanup() {
    Simulator.reset();
    Dir.reset();
  }

  // One line on standard output for each retune, none for moves within the byte on the line.
  void retunesOncePerByte() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    PrepareDirectory(rigctld.Port);
    TFollowCommand follow(Dir->path());
    QTRY_VERIFY(follow.Err().contains(Following(rigctld.Port)));

    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(Simulator->NextByte(5000), SevenMegahertzByte);
    QTRY_COMPARE(follow.OutLines().size(), 1);
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("^(\\S+Z) 7000000 85 \\+36139$"))
            .match(follow.OutLines().at(0));
    QVERIFY2(line.hasMatch(), qPrintable(follow.OutLines().at(0)));
    const QDateTime at = QDateTime::fromString(line.captured(1), Qt::ISODateWithMs);
    QCOMPARE(at.timeSpec(), Qt::UTC);
    QVERIFY(qAbs(at.secsTo(QDateTime::currentDateTimeUtc())) < 60);

    for (const QByteArray hz : {"7010000", "7020000"}) {
      QCOMPARE(rigctld.Ask("F " + hz), QByteArray("RPRT 0"));
      QTest::qWait(ActedOnMs);
      QCOMPARE(Simulator->NextByte(200), -1);
    }
    QCOMPARE(follow.OutLines().size(), 1);

    QCOMPARE(rigctld.Ask("F 14074000"), QByteArray("RPRT 0"));
    QCOMPARE(Simulator->NextByte(5000), TwentyMetreByte);
    QTRY_COMPARE(follow.OutLines().size(), 2);
    QVERIFY(follow.OutLines().at(1).contains(QStringLiteral(" 14074000 21 ")));
  }

  void transmittingHoldsTheRetuneUntilReceiving() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    QCOMPARE(rigctld.Ask("T 1"), QByteArray("RPRT 0"));
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    PrepareDirectory(rigctld.Port);
    TFollowCommand follow(Dir->path());
    QTRY_VERIFY(follow.Err().contains(Following(rigctld.Port)));

    QTest::qWait(ActedOnMs);
    QCOMPARE(Simulator->NextByte(200), -1);
    QCOMPARE(follow.Out(), QString());
    // Said once, not at every poll.
    const QString waiting =
        QStringLiteral("zetl: 7000000 Hz: the retune to step 85 waits for receive\n");
    QCOMPARE(follow.Err().count(waiting), 1);

    QCOMPARE(rigctld.Ask("T 0"), QByteArray("RPRT 0"));
    QCOMPARE(Simulator->NextByte(5000), SevenMegahertzByte);
    QTRY_COMPARE(follow.OutLines().size(), 1);
    QCOMPARE(follow.Err().count(waiting), 1);
  }

  // With Pamet=0 a retune only calculates: no byte, no retune line, and one note saying so.
  void withoutAutomaticSendingOnlyCalculates() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    PrepareDirectory(rigctld.Port, "[PORT]\r\nPamet=0\r\n");
    TFollowCommand follow(Dir->path());
    QTRY_VERIFY(follow.Err().contains(Following(rigctld.Port)));

    for (const QByteArray hz : {"7000000", "14074000"}) {
      QCOMPARE(rigctld.Ask("F " + hz), QByteArray("RPRT 0"));
      QTest::qWait(ActedOnMs);
    }
    QCOMPARE(Simulator->NextByte(200), -1);
    QCOMPARE(follow.Out(), QString());
    const QString err = follow.Err();
    QCOMPARE(
        err.count(QStringLiteral("zetl: automatic sending is off: following only calculates\n")),
        1);
    QVERIFY2(!err.contains(QStringLiteral("retuned")), qPrintable(err));
  }

  // A rig that answers f with an error is reported once, however often it is asked.
  void frequencyErrorIsReportedOnce() {
    TFakeRigctld fake(Replies("0\n", "RPRT -5\n", "0\n"));
    PrepareDirectory(fake.Port());
    TFollowCommand follow(Dir->path());
    QTRY_VERIFY(follow.Err().contains(Following(fake.Port())));
    QTest::qWait(ActedOnMs);
    QCOMPARE(follow.Err().count(
                 QStringLiteral("zetl: the rig answers the frequency question with error -5\n")),
             1);
    QCOMPARE(follow.Out(), QString());
  }

  void followsAgainAfterRigctldRestarts() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    PrepareDirectory(rigctld.Port);
    TFollowCommand follow(Dir->path());
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(Simulator->NextByte(5000), SevenMegahertzByte);

    rigctld.Kill();
    QTRY_VERIFY(follow.Err().contains(
        QStringLiteral("zetl: rigctld closed the connection (127.0.0.1:%1)\n").arg(rigctld.Port)));
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    QCOMPARE(rigctld.Ask("F 14074000"), QByteArray("RPRT 0"));
    QCOMPARE(Simulator->NextByte(15000), TwentyMetreByte);
    QTRY_COMPARE(follow.Err().count(Following(rigctld.Port)), 2);
    QTRY_COMPARE(follow.OutLines().size(), 2);
  }

  // rigctld --vfo answers a get without its VFO with an error. --rig outranks the settings.
  void namesTheVfoWhenRigctldAsks() {
    TRigctldProcess rigctld({"--vfo"});
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    PrepareDirectory(FreeLoopbackPort());
    TFollowCommand follow(Dir->path(), {"--rig", QStringLiteral("127.0.0.1:%1").arg(rigctld.Port)});

    QCOMPARE(rigctld.Ask("F currVFO 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(Simulator->NextByte(5000), SevenMegahertzByte);
    QTRY_COMPARE(follow.OutLines().size(), 1);
  }

  // The window program follows through the same network module, loaded from its own module.
  void theWindowFollowsToo() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    PrepareDirectory(FreeLoopbackPort());
    TFollowCommand window(Dir->path(), {"--rig", QStringLiteral("127.0.0.1:%1").arg(rigctld.Port)},
                          TRun::Window);
    QTRY_VERIFY(window.Err().contains(Following(rigctld.Port)));
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(Simulator->NextByte(5000), SevenMegahertzByte);
  }

  void endsInOrderOnSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
  }
  void endsInOrderOnSignal() {
    QFETCH(int, signal);
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    PrepareDirectory(rigctld.Port);
    TFollowCommand follow(Dir->path());
    QCOMPARE(Simulator->NextByte(5000), SevenMegahertzByte);  // the port is held from here on

    QVERIFY(follow.EndsOn(signal));
    QVERIFY2(follow.Err().endsWith(
                 QStringLiteral("zetl: following stopped (127.0.0.1:%1)\n").arg(rigctld.Port)),
             qPrintable(follow.Err()));
    const QStringList lines = Simulator->LinesThroughMarker();
    QVERIFY2(lines.value(lines.size() - 1).startsWith(QStringLiteral("0xFF ")),
             qPrintable(lines.join(u'\n')));
  }

  void misbehavingPeerCostsNoByte_data() { AddMisbehavingPeerRows(); }
  void misbehavingPeerCostsNoByte() {
    QFETCH(TPeer, peer);
    QFETCH(zetl::TRigLinkReason, reason);
    TFloodRecord flood;
    TFakeRigctld fake(PeerAnswer(peer, flood));
    PrepareDirectory(fake.Port());
    TFollowCommand follow(Dir->path());

    QTRY_VERIFY_WITH_TIMEOUT(fake.Connections >= 2, 10000);  // dropped, and tried again
    // Whatever the peer sent, the follower held next to none of it.
    const long peakKiB = follow.PeakKiB();
    QVERIFY2(peakKiB > 0 && peakKiB < FloodBytes / 2 / 1024, qPrintable(QString::number(peakKiB)));
    QVERIFY(flood.MostWritten < FloodBytes);
    // Dropped each time for what the peer did, and said so.
    const QString dropped = QStringLiteral("zetl: %1 (127.0.0.1:%2)")
                                .arg(Text(zetl::Text(reason, zetl::TLanguage::English)))
                                .arg(fake.Port());
    QTRY_VERIFY_WITH_TIMEOUT(follow.Err().count(dropped) >= 2, 10000);
    QCOMPARE(follow.Out(), QString());
    QCOMPARE(Simulator->NextByte(200), -1);
    // Still answering its signals.
    QVERIFY(follow.EndsOn(SIGTERM));
  }
};

QTEST_GUILESS_MAIN(TFollowCommandTest)
#include "follow_command_test.moc"
