// zetl tune through the real executable against zetl-sim --rig: a receiver on a loop that is
// not the model, its S-meter following the byte that arrives on the simulator's terminal. The
// search must settle on the loop's truly best byte, each way it can end must give its exit
// status, no byte may ever reach the line while the rig transmits, and a search cut short (the
// rig moved, a signal) must leave a byte of its choosing on the line, never a probe's.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "pty_device.h"
#include "rig_client.h"
#include "rigctld_process.h"
#include "sent_bytes.h"
#include "simulator_process.h"
#include "zetl_process.h"

namespace {

// The simulator's AGC follows a switch within this time; the searches wait a little longer.
const QString AgcMs = QStringLiteral("60");
const QString SettleMs = QStringLiteral("100");

struct TResult {
  int Status = -1;
  QJsonObject Json;
  QString Err;
};

// The next byte at a pseudo-terminal's master within timeoutMs, or -1.
int ReadByte(int master, int timeoutMs) {
  pollfd in{master, POLLIN, 0};
  uint8_t byte = 0;
  if (::poll(&in, 1, timeoutMs) != 1 || ::read(master, &byte, 1) != 1) return -1;
  return byte;
}

class TuneSearchTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> Directory;
  const quint16 RigPort = FreeLoopbackPort();
  std::unique_ptr<TSimulatorProcess> Simulator;
  QStringList Seen;  // every line the simulator has shown in this test
  int BestByte = -1;

  QString SettingsPath() const { return Directory->filePath(QStringLiteral("nastaveni.ini")); }
  QString Link() const { return Directory->filePath(QStringLiteral("sim")); }

  // nastaveni.ini: a copper loop of diameterCm, COM2 on device (the simulator's terminal when
  // empty), [Sledovani] at the simulator's rig.
  void WriteSettings(int diameterCm, const QString& device = {}) {
    QFile settings(SettingsPath());
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(QStringLiteral("[Antena]\r\nPrumer smycky=%1\r\n[Zarizeni]\r\nCOM2=%2\r\n"
                                  "[Sledovani]\r\nAdresa=127.0.0.1:%3\r\n")
                       .arg(diameterCm)
                       .arg(device.isEmpty() ? Link() : device)
                       .arg(RigPort)
                       .toLocal8Bit());
  }

  // zetl-sim with its rig on the settings file's loop, several steps off the model: L 3 % high,
  // 7 pF of fixed capacitance, each step within 5 % and 1 pF of stray per relay.
  void StartSimulator(qint64 hz, const QString& meterStepDb, int seed,
                      const QStringList& more = {}) {
    Simulator = std::make_unique<TSimulatorProcess>(Link(), QStringList{"--rig",
                                                                        QString::number(RigPort),
                                                                        "--settings",
                                                                        SettingsPath(),
                                                                        "--seed",
                                                                        QString::number(seed),
                                                                        "--inductance-error",
                                                                        "3",
                                                                        "--fixed-capacitance",
                                                                        "7",
                                                                        "--step-tolerance",
                                                                        "5",
                                                                        "--stray",
                                                                        "1",
                                                                        "--meter-step",
                                                                        meterStepDb,
                                                                        "--agc-ms",
                                                                        AgcMs,
                                                                        "--frequency",
                                                                        QString::number(hz)} +
                                                                more);
    QVERIFY2(Simulator->Ready, qPrintable(Simulator->StartLines.join(u'\n')));
    Seen = Simulator->StartLines;
    BestByte = TSimulatorProcess::BestByte(Seen);
    QVERIFY(BestByte >= 0);
  }

  std::unique_ptr<QProcess> StartTune(const QStringList& arguments) {
    return StartZetl(Directory->path(),
                     QStringList{"tune", "--settle", SettleMs, "--json"} + arguments);
  }

  // The settings file without its [Nalezeno] section, the peaks the searches found.
  void ForgetFoundPeaks() {
    QFile settings(SettingsPath());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(settings.readAll());
    settings.close();
    const qsizetype start = text.indexOf(QStringLiteral("[Nalezeno]"));
    QVERIFY(start >= 0);
    const qsizetype end = text.indexOf(u'[', start + 1);
    text.remove(start, end < 0 ? text.size() - start : end - start);
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(text.toLatin1());
  }

  static TResult Finish(QProcess& process) {
    TResult result;
    if (!process.waitForFinished(60000)) return result;
    result.Status = process.exitCode();
    result.Json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    result.Err = QString::fromUtf8(process.readAllStandardError());
    return result;
  }

  TResult Tune(const QStringList& arguments = {}) { return Finish(*StartTune(arguments)); }

  // Every byte the simulator has shown in this test, in order. Fails the test on any byte
  // that arrived while the rig's PTT was on.
  void SentBytes(QList<int>& sent) {
    TakeSentBytes(*Simulator, Seen, sent);
    Seen.clear();
  }

  // The [Kalibrace] section of the settings file as it is now, or "" without one.
  QString CalibrationSection() const {
    QFile settings(SettingsPath());
    if (!settings.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(settings.readAll());
    const qsizetype at = text.indexOf(QStringLiteral("[Kalibrace]"));
    return at < 0 ? QString() : text.mid(at);
  }

  // Once the relays have moved off the predicted byte, with --settle 300: the first probe is
  // the predicted byte itself, so through the second probe's byte.
  std::unique_ptr<QProcess> StartTuneOffThePredictedByte(const QStringList& arguments = {}) {
    auto process = StartTune(QStringList{"--settle", "300"} + arguments);
    for (int probe = 0; probe < 2; ++probe) {
      Seen += Simulator->LinesThrough(QStringLiteral("0x"), 10000);
      if (!Seen.last().startsWith(QStringLiteral("0x"))) qWarning("no probe reached the line");
    }
    return process;
  }

  // Keys the rig through a second client for ms, meanwhile done first; fails on any byte that
  // reaches the line while it transmits.
  void KeyFor(int ms, const std::function<void()>& meanwhile = {}) {
    RigClient rig(RigPort);
    QVERIFY(rig.Connected);
    QCOMPARE(rig.Ask("T 1"), QByteArray("RPRT 0"));
    if (meanwhile) meanwhile();
    const QStringList whileKeyed = Simulator->LinesThrough(QStringLiteral("0x"), ms);
    Seen += whileKeyed;
    QVERIFY2(whileKeyed.filter(QRegularExpression(QStringLiteral("^0x"))).isEmpty(),
             qPrintable(whileKeyed.join(u'\n')));
    QCOMPARE(rig.Ask("T 0"), QByteArray("RPRT 0"));
  }

 private slots:
  void init() {
    Directory = std::make_unique<QTemporaryDir>();
    QVERIFY(Directory->isValid());
  }
  void cleanup() {
    Simulator.reset();
    Directory.reset();
  }

  // The byte left on the line is the simulator's truly best byte, a few steps from the
  // model's, with a fine meter and with one in whole S units; --save keeps it as a point.
  // 80 m needs the larger loop: the default one's bank reaches down to about 4.06 MHz.
  void settlesOnTheBestByte_data() {
    QTest::addColumn<int>("diameterCm");
    QTest::addColumn<qint64>("hz");
    QTest::addColumn<QString>("meterStepDb");
    QTest::addColumn<int>("seed");
    const struct {
      const char* Band;
      int DiameterCm;
      qint64 Hz;
      int Seed;
    } bands[] = {{"80 m", 100, 3550000, 5},
                 {"40 m, 1 m loop", 100, 7100000, 3},
                 {"40 m", 47, 7150000, 11},
                 {"20 m", 47, 14050000, 3}};
    for (const auto& band : bands)
      for (const char* meter : {"1", "6"})
        QTest::addRow("%s, %s dB meter", band.Band, meter)
            << band.DiameterCm << band.Hz << QString::fromLatin1(meter) << band.Seed;
  }
  void settlesOnTheBestByte() {
    QFETCH(int, diameterCm);
    QFETCH(qint64, hz);
    QFETCH(QString, meterStepDb);
    QFETCH(int, seed);
    WriteSettings(diameterCm);
    StartSimulator(hz, meterStepDb, seed);
    const TResult result = Tune({"--save"});
    QVERIFY2(result.Status == 0, qPrintable(result.Err));
    const int predicted = result.Json.value("predicted_byte").toInt(-1);
    QVERIFY2(std::abs(predicted - BestByte) >= 2,
             qPrintable(QStringLiteral("predicted %1, best %2").arg(predicted).arg(BestByte)));
    QCOMPARE(result.Json.value("control_byte").toInt(-1), BestByte);
    QVERIFY(result.Json.value("saved").toBool());
    QVERIFY2(CalibrationSection().contains(QStringLiteral("%1=%2").arg(hz).arg(BestByte)),
             qPrintable(CalibrationSection()));
    QList<int> sent;
    SentBytes(sent);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last(), BestByte);

    // The peak says where its byte resonates from now on, calibration or not: zetl calc at
    // the rig's frequency gives the byte the search found, resonating right there.
    auto calc = StartZetl(Directory->path(), {"calc", QString::number(hz), "--json"});
    const TResult calculated = Finish(*calc);
    QCOMPARE(calculated.Status, 0);
    QCOMPARE(calculated.Json.value("control_byte").toInt(-1), BestByte);
    QCOMPARE(calculated.Json.value("knowledge").toString(), QStringLiteral("found"));
    const QJsonObject tuning = calculated.Json.value("tuning").toObject();
    QCOMPARE(tuning.value("nearest_byte").toInt(-1), BestByte);
    QVERIFY2(std::abs(tuning.value("offset_hz").toDouble(1e9)) < 1,
             qPrintable(QString::number(tuning.value("offset_hz").toDouble())));
    const auto list = StartZetl(Directory->path(), {"calibrate", "list"});
    QVERIFY(list->waitForFinished(30000));
    const QString listed = QString::fromUtf8(list->readAllStandardOutput());
    QVERIFY2(
        listed.contains(QStringLiteral("found by a search: %1 Hz  byte %2").arg(hz).arg(BestByte)),
        qPrintable(listed));
  }

  // With points at the loop's truly best bytes over 60, 40, 30 and 20 m in use, the fitted
  // steps predict the best byte itself and the search needs no more than the byte, the bytes
  // beside it and their re-reads. zetl calc and the follower take the fitted byte too.
  void theCalibrationsStepsNarrowTheWindow() {
    WriteSettings(47);
    StartSimulator(7150000, QStringLiteral("1"), 11);
    RigClient rig(RigPort);
    QVERIFY(rig.Connected);
    QString points = QStringLiteral("[Kalibrace]\r\n");
    for (const qint64 hz : {5357000, 5363000, 7020000, 7080000, 7180000, 10110000, 10140000,
                            14020000, 14150000, 14300000}) {
      QCOMPARE(rig.Ask("F " + QByteArray::number(hz)), QByteArray("RPRT 0"));
      const int best = TSimulatorProcess::BestByte(Simulator->LinesThrough(QStringLiteral("rig ")));
      QVERIFY(best >= 0);
      points += QStringLiteral("%1=%2\r\n").arg(hz).arg(best);
    }
    QCOMPARE(rig.Ask("F 7120000"), QByteArray("RPRT 0"));
    BestByte = TSimulatorProcess::BestByte(Simulator->LinesThrough(QStringLiteral("rig ")));
    QVERIFY(BestByte >= 0);

    QFile settings(SettingsPath());
    QVERIFY(settings.open(QIODevice::Append));
    settings.write((points + QStringLiteral("Pouzit=1\r\n")).toLatin1());
    settings.close();
    const TResult calibrated = Tune();
    QVERIFY2(calibrated.Status == 0, qPrintable(calibrated.Err));
    QCOMPARE(calibrated.Json.value("predicted_byte").toInt(-1), BestByte);
    QCOMPARE(calibrated.Json.value("control_byte").toInt(-1), BestByte);
    QVERIFY2(calibrated.Json.value("probes").toArray().size() <= 6,
             qPrintable(QString::number(calibrated.Json.value("probes").toArray().size())));

    // zetl calc, calibrate list and the follower take the same fitted steps.
    const TResult calc = Finish(*StartZetl(Directory->path(), {"calc", "7.12MHz", "--json"}));
    QCOMPARE(calc.Json.value("control_byte").toInt(-1), BestByte);
    QCOMPARE(calc.Json.value("calibration").toObject().value("steps_pf").toArray().size(), 8);
    const auto list = StartZetl(Directory->path(), {"calibrate", "list"});
    QVERIFY(list->waitForFinished(30000));
    QVERIFY(QString::fromUtf8(list->readAllStandardOutput()).contains(QStringLiteral("steps")));
    const auto follow = StartZetl(Directory->path(), {"follow"});
    QCOMPARE(rig.Ask("F 10125000"), QByteArray("RPRT 0"));
    const int bestAt30m =
        TSimulatorProcess::BestByte(Simulator->LinesThrough(QStringLiteral("rig ")));
    QString retunes;
    QTRY_VERIFY_WITH_TIMEOUT((retunes += QString::fromUtf8(follow->readAllStandardOutput()))
                                 .contains(QStringLiteral(" 10125000 %1 ").arg(bestAt30m)),
                             10000);
    follow->terminate();
    QVERIFY(follow->waitForFinished(10000));
    QCOMPARE(rig.Ask("F 7120000"), QByteArray("RPRT 0"));

    // With the calibration off, the peak found at 7.12 MHz still says where its byte resonates.
    const TResult off = Finish(*StartZetl(Directory->path(), {"calibrate", "off"}));
    QCOMPARE(off.Status, 0);
    const TResult found = Tune();
    QVERIFY2(found.Status == 0, qPrintable(found.Err));
    QCOMPARE(found.Json.value("predicted_byte").toInt(-1), BestByte);
    QVERIFY2(found.Json.value("probes").toArray().size() <= 8,
             qPrintable(QString::number(found.Json.value("probes").toArray().size())));
    // Without it, the model alone.
    ForgetFoundPeaks();
    const TResult model = Tune();
    QVERIFY2(model.Status == 0, qPrintable(model.Err));
    QCOMPARE(model.Json.value("control_byte").toInt(-1), BestByte);
  }

  // At 14.2 MHz the default loop's best byte resonates 175 kHz away; on a band whose noise
  // rises only 3 dB over the receiver's own, a meter in whole S units reads the same S unit
  // everywhere and shows no clear peak. The predicted byte goes back, and --save keeps nothing.
  void aCoarseMeterWithoutAClearPeakPutsThePredictedByteBack() {
    WriteSettings(47);
    StartSimulator(14200000, QStringLiteral("6"), 5, {"--band-noise", "3"});
    const TResult result = Tune({"--save"});
    QCOMPARE(result.Status, 5);
    QVERIFY2(result.Err.contains(QStringLiteral("No clear peak")), qPrintable(result.Err));
    QVERIFY(!result.Json.value("clear").toBool(true));
    QVERIFY(!result.Json.value("saved").toBool(true));
    QCOMPARE(CalibrationSection(), QString());
    const int predicted = result.Json.value("predicted_byte").toInt(-1);
    QCOMPARE(result.Json.value("control_byte").toInt(-1), predicted);
    QList<int> sent;
    SentBytes(sent);
    QVERIFY(sent.size() > 1);
    QCOMPARE(sent.last(), predicted);
  }

  // The rig keyed through a second client while the search waits for the AGC: no byte while
  // it transmits, and the predicted byte once it receives again.
  void keyedMidSearchSwitchesNothingUntilReceive() {
    WriteSettings(47);
    StartSimulator(7150000, QStringLiteral("1"), 11);
    const auto process = StartTuneOffThePredictedByte();
    KeyFor(1500);
    const TResult result = Finish(*process);
    QCOMPARE(result.Status, 6);
    QVERIFY2(result.Err.contains(QStringLiteral("The transmitter was keyed")),
             qPrintable(result.Err));
    const int predicted = result.Json.value("predicted_byte").toInt(-1);
    QCOMPARE(result.Json.value("control_byte").toInt(-1), predicted);
    QList<int> sent;
    SentBytes(sent);
    QCOMPARE(sent.size(), 3);  // the first two probes, then the predicted byte
    QCOMPARE(sent.last(), predicted);
  }

  // The rig tuned elsewhere by a second client mid-search: the probes so far belong to no
  // frequency, so --save keeps nothing and no peak is found; the new frequency's byte, as zetl
  // calc gives it, goes on the line, or the predicted one where the new frequency has none.
  void aMoveMidSearchKeepsNothingAndTunesThere_data() {
    QTest::addColumn<qint64>("movedHz");
    QTest::newRow("to 7.05 MHz") << Q_INT64_C(7050000);
    QTest::newRow("beyond the limits") << Q_INT64_C(145000000);
  }
  void aMoveMidSearchKeepsNothingAndTunesThere() {
    QFETCH(qint64, movedHz);
    WriteSettings(47);
    StartSimulator(7150000, QStringLiteral("1"), 11);
    const auto process = StartTuneOffThePredictedByte({"--save"});
    RigClient rig(RigPort);
    QVERIFY(rig.Connected);
    QCOMPARE(rig.Ask("F " + QByteArray::number(movedHz)), QByteArray("RPRT 0"));
    const TResult result = Finish(*process);
    QCOMPARE(result.Status, 4);
    QCOMPARE(result.Json.value("outcome").toString(), QStringLiteral("rig_moved"));
    QCOMPARE(result.Json.value("moved_to_hz").toInteger(), movedHz);
    QVERIFY(!result.Json.value("saved").toBool(true));
    const TResult calc =
        Finish(*StartZetl(Directory->path(), {"calc", QString::number(movedHz), "--json"}));
    const int predicted = result.Json.value("predicted_byte").toInt(-1);
    const int there = calc.Status == 0 ? calc.Json.value("control_byte").toInt(-1) : predicted;
    const QString put =
        calc.Status == 0
            ? QStringLiteral("Step %1 for %2 Hz is on the line.").arg(there).arg(movedHz)
            : QStringLiteral("The predicted step %1 is on the line.").arg(there);
    QVERIFY2(result.Err.contains(QStringLiteral("The rig moved to %1 Hz mid-search: the search "
                                                "stopped and keeps nothing. ")
                                     .arg(movedHz) +
                                 put),
             qPrintable(result.Err));
    QCOMPARE(result.Json.value("control_byte").toInt(-1), there);
    QFile settings(SettingsPath());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    QVERIFY2(!text.contains("[Kalibrace]") && !text.contains("[Nalezeno]"), text.constData());
    QList<int> sent;
    SentBytes(sent);
    QCOMPARE(sent.last(), there);
  }

  // SIGINT and SIGTERM mid-search put the predicted byte back and end as interrupted; with the
  // rig keyed, only once it receives again.
  void aSignalPutsThePredictedByteBack_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("keyed");
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGINT while keyed") << SIGINT << true;
  }
  void aSignalPutsThePredictedByteBack() {
    QFETCH(int, signalNumber);
    QFETCH(bool, keyed);
    WriteSettings(47);
    StartSimulator(7150000, QStringLiteral("1"), 11);
    const auto process = StartTuneOffThePredictedByte();
    const auto interrupt = [&] {
      QCOMPARE(::kill(static_cast<pid_t>(process->processId()), signalNumber), 0);
    };
    if (keyed)
      KeyFor(1000, interrupt);
    else
      interrupt();
    const TResult result = Finish(*process);
    QCOMPARE(result.Status, 10);
    QCOMPARE(result.Json.value("outcome").toString(), QStringLiteral("interrupted"));
    const int predicted = result.Json.value("predicted_byte").toInt(-1);
    const QString name = signalNumber == SIGINT ? "SIGINT" : "SIGTERM";
    QVERIFY2(result.Err.endsWith(QStringLiteral("Interrupted by %1. The predicted step %2 is on "
                                                "the line.\n")
                                     .arg(name)
                                     .arg(predicted)),
             qPrintable(result.Err));
    QCOMPARE(result.Json.value("control_byte").toInt(-1), predicted);
    QList<int> sent;
    SentBytes(sent);
    QVERIFY(sent.size() >= 2);
    QCOMPARE(sent.last(), predicted);
  }

  // A rig that cannot report PTT, or has no S-meter, is refused before any relay moves.
  void refusesARigWithoutPttOrMeter_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("no PTT") << "--no-ptt"
                            << "The rig cannot report PTT";
    QTest::newRow("no S-meter") << "--no-smeter"
                                << "The rig's S-meter (l STRENGTH) did not answer";
  }
  void refusesARigWithoutPttOrMeter() {
    QFETCH(QString, option);
    QFETCH(QString, sentence);
    WriteSettings(47);
    StartSimulator(7150000, QStringLiteral("1"), 11, {option});
    const TResult result = Tune();
    QCOMPARE(result.Status, 4);
    QVERIFY2(result.Err.contains(sentence), qPrintable(result.Err));
    QList<int> sent;
    SentBytes(sent);
    QCOMPARE(sent, QList<int>());
  }

  // After the first probe's byte, the simulator (the rig) goes away, or the port's far end
  // does; the device here is a terminal of the test's own, so that each outlives the other.
  // The search stops with the relays as they are: nothing more reaches the line.
  void stopsWhenAPartGoesAwayMidSearch_data() {
    QTest::addColumn<bool>("rigGoes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("rig killed") << true << 4 << "The rig went away mid-search";
    QTest::newRow("port fails") << false << 3 << "The step was not sent";
  }
  void stopsWhenAPartGoesAwayMidSearch() {
    QFETCH(bool, rigGoes);
    QFETCH(int, status);
    QFETCH(QString, sentence);
    zetl::sim::PtyDevice device;
    WriteSettings(47, QString::fromStdString(device.SlavePath()));
    StartSimulator(7150000, QStringLiteral("1"), 11);
    const auto process = StartTune({"--settle", "300"});
    const int first = ReadByte(device.Master(), 10000);
    QVERIFY(first >= 0);
    if (rigGoes)
      Simulator.reset();
    else
      device.CloseMaster();
    const TResult result = Finish(*process);
    QCOMPARE(result.Status, status);
    QVERIFY2(result.Err.contains(sentence), qPrintable(result.Err));
    QCOMPARE(result.Json.value("control_byte").toInt(-1), first);
    if (rigGoes) QCOMPARE(ReadByte(device.Master(), 500), -1);
  }
};

}  // namespace

QTEST_GUILESS_MAIN(TuneSearchTest)
#include "tune_search_test.moc"
