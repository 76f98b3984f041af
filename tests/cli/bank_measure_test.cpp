// zetl calibrate measure through the real executable against zetl-sim --rig: a receiver on a
// loop that is not the model. The measurement must store what it measured, put the rig's
// frequency and the byte for it back on every way out it can, and never move a byte while the
// rig transmits (the simulator's record of each byte says whether PTT was on).
#include <signal.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "rig_client.h"
#include "rigctld_process.h"
#include "sent_bytes.h"
#include "simulator_process.h"
#include "zetl_process.h"

namespace {

constexpr qint64 StartHz = 5300000;

struct TResult {
  int Status = -1;
  QJsonObject Json;
  QString Err;
};

class BankMeasureTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> Directory;
  const quint16 RigPort = FreeLoopbackPort();
  std::unique_ptr<TSimulatorProcess> Simulator;
  QStringList Seen;   // the lines the simulator has shown since the last bytes were taken
  QStringList Shown;  // and before

  QString SettingsPath() const { return Directory->filePath(QStringLiteral("nastaveni.ini")); }
  QString Link() const { return Directory->filePath(QStringLiteral("sim")); }

  QString Settings() const {
    QFile settings(SettingsPath());
    return settings.open(QIODevice::ReadOnly) ? QString::fromLatin1(settings.readAll()) : QString();
  }

  // The default 47 cm loop, COM2 on the simulator, whose rig is several steps off the model:
  // L 3 % high, 7 pF of fixed capacitance, each step within 5 % and 1 pF of stray per relay.
  void StartSimulator(const QStringList& more = {}) {
    QFile settings(SettingsPath());
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(QStringLiteral("[Zarizeni]\r\nCOM2=%1\r\n[Sledovani]\r\nAdresa=127.0.0.1:%2\r\n")
                       .arg(Link())
                       .arg(RigPort)
                       .toLocal8Bit());
    settings.close();
    Simulator = std::make_unique<TSimulatorProcess>(
        Link(), QStringList{"--rig", QString::number(RigPort), "--seed", "7", "--inductance-error",
                            "3", "--fixed-capacitance", "7", "--step-tolerance", "5", "--stray",
                            "1", "--agc-ms", "30", "--frequency", QString::number(StartHz)} +
                    more);
    QVERIFY2(Simulator->Ready, qPrintable(Simulator->StartLines.join(u'\n')));
    Seen = Simulator->StartLines;
  }

  // A narrow range around the loop's lower end, where a handful of bytes still vary every step;
  // the settle time a few times the AGC's, as on a real rig.
  std::unique_ptr<QProcess> StartMeasure() {
    return StartZetl(Directory->path(), {"calibrate", "measure", "--settle", "60", "--from",
                                         "4.2MHz", "--to", "6MHz", "--json"});
  }

  static TResult Finish(QProcess& process) {
    TResult result;
    if (!process.waitForFinished(60000)) return result;
    result.Status = process.exitCode();
    result.Json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    result.Err = QString::fromUtf8(process.readAllStandardError());
    return result;
  }

  // Every byte the simulator has shown in this test, in order. Fails the test on any byte
  // that arrived while the rig's PTT was on.
  void SentBytes(QList<int>& sent) {
    TakeSentBytes(*Simulator, Seen, sent);
    Shown += Seen;
    Seen.clear();
  }

  // The rig's frequency is where it was found, and the byte for it is the last on the line.
  void PutBack(const TResult& result) {
    RigClient rig(RigPort);
    QVERIFY(rig.Connected);
    const bool vfoMode = !result.Json.value("vfo").toString().isEmpty();
    QCOMPARE(rig.Ask(vfoMode ? "f currVFO" : "f"), QByteArray::number(StartHz));
    QVERIFY(result.Json.value("frequency_restored").toBool());
    QList<int> sent;
    SentBytes(sent);
    QVERIFY(sent.size() > 1);
    QCOMPARE(sent.last(), result.Json.value("home_byte").toInt(-1));
    QCOMPARE(result.Json.value("control_byte").toInt(-2), result.Json.value("home_byte").toInt(-1));
  }

 private slots:
  void init() {
    Directory = std::make_unique<QTemporaryDir>();
    QVERIFY(Directory->isValid());
  }
  void cleanup() {
    Shown.clear();
    Simulator.reset();
    Directory.reset();
  }

  // Every planned byte is measured and stored as it comes; the calibration, off before, is on.
  // With rigctld in VFO mode the frequency goes back on the VFO it was found on, named.
  void measuresStoresAndPutsTheRigBack_data() {
    QTest::addColumn<bool>("vfoMode");
    QTest::newRow("plain") << false;
    QTest::newRow("VFO mode") << true;
  }
  void measuresStoresAndPutsTheRigBack() {
    QFETCH(bool, vfoMode);
    StartSimulator(vfoMode ? QStringList{"--vfo"} : QStringList{});
    const TResult result = Finish(*StartMeasure());
    QVERIFY2(result.Status == 0, qPrintable(result.Err));
    QCOMPARE(result.Json.value("outcome").toString(), QStringLiteral("done"));
    QVERIFY(result.Json.value("pins_every_step").toBool());
    QVERIFY(result.Json.value("calibration_on").toBool());
    QVERIFY2(result.Err.contains(QStringLiteral("switched on")), qPrintable(result.Err));
    const QJsonArray measured = result.Json.value("measured").toArray();
    QVERIFY(measured.size() >= 9);
    const QString settings = Settings();
    QVERIFY2(settings.contains(QStringLiteral("[Zmereno]")), qPrintable(settings));
    for (const QJsonValue& point : measured) {
      const QJsonObject m = point.toObject();
      QVERIFY(m.value("uncertainty_hz").toDouble() > 0);
      QVERIFY(std::abs(m.value("frequency_hz").toDouble() - m.value("expected_hz").toDouble()) <=
              m.value("span_hz").toDouble());
      QVERIFY2(settings.contains(QStringLiteral("\n%1=").arg(m.value("byte").toInt())),
               qPrintable(settings));
    }
    QCOMPARE(result.Json.value("vfo").toString(), vfoMode ? QStringLiteral("VFOA") : QString());
    QVERIFY2(result.Err.count(QStringLiteral("reads\n")) >= measured.size(),
             qPrintable(result.Err));
    PutBack(result);
    QCOMPARE(Shown.filter(QStringLiteral("rig set on VFOA")).size(), vfoMode ? 1 : 0);
  }

  // Mid-way, after the first byte: the rig keyed through a second client (no byte while it
  // transmits; back once it receives), or Ctrl+C.
  void stopsMidWayAndPutsTheRigBack_data() {
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("keyed") << true << 6 << "keyed";
    QTest::newRow("SIGINT") << false << 10 << "interrupted";
  }
  void stopsMidWayAndPutsTheRigBack() {
    QFETCH(bool, keyed);
    QFETCH(int, status);
    QFETCH(QString, outcome);
    StartSimulator();
    const auto process = StartMeasure();
    Seen += Simulator->LinesThrough(QStringLiteral("0x"), 10000);  // the first byte
    QVERIFY2(Seen.last().startsWith(QStringLiteral("0x")), qPrintable(Seen.join(u'\n')));
    RigClient rig(RigPort);
    QVERIFY(rig.Connected);
    if (keyed) {
      QCOMPARE(rig.Ask("T 1"), QByteArray("RPRT 0"));
      const QStringList whileKeyed = Simulator->LinesThrough(QStringLiteral("0x"), 1000);
      Seen += whileKeyed;
      QVERIFY2(whileKeyed.filter(QRegularExpression(QStringLiteral("^0x"))).isEmpty(),
               qPrintable(whileKeyed.join(u'\n')));
      QVERIFY(rig.Ask("f") != QByteArray::number(StartHz));  // not back while keyed
      QCOMPARE(rig.Ask("T 0"), QByteArray("RPRT 0"));
    } else {
      QVERIFY(::kill(static_cast<pid_t>(process->processId()), SIGINT) == 0);
    }
    const TResult result = Finish(*process);
    QCOMPARE(result.Status, status);
    QCOMPARE(result.Json.value("outcome").toString(), outcome);
    PutBack(result);
  }

  // The rig goes away mid-way: the VFO's whereabouts are said, and nothing more moves.
  void theRigLostSaysWhereTheVfoWasLeft() {
    StartSimulator();
    const auto process = StartMeasure();
    Seen += Simulator->LinesThrough(QStringLiteral("0x"), 10000);
    Seen += Simulator->LinesThrough(QStringLiteral("rig "), 10000);  // the sweep's first set
    QVERIFY2(Seen.last().startsWith(QStringLiteral("rig ")), qPrintable(Seen.join(u'\n')));
    Simulator.reset();
    const TResult result = Finish(*process);
    QCOMPARE(result.Status, 4);
    QCOMPARE(result.Json.value("outcome").toString(), QStringLiteral("rig_lost"));
    QVERIFY2(result.Err.contains(QStringLiteral("The rig's VFO was left at ")),
             qPrintable(result.Err));
    QVERIFY(!result.Json.value("frequency_restored").toBool(true));
  }
};

}  // namespace

QTEST_GUILESS_MAIN(BankMeasureTest)
#include "bank_measure_test.moc"
