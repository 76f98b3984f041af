// zetl qsy through the real executable: against zetl-sim --rig the VFO must land where the byte
// for the rig's frequency resonates, from whichever knowledge the bank has, and the byte must be
// the one that arrived on the line; keyed, without PTT, with the resonance outside the limits or
// without a rig, nothing may move. A real rigctld in VFO mode takes the set too, and a rig that
// refuses it gives its error.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "fake_rigctld.h"
#include "rig_client.h"
#include "rigctld_process.h"
#include "simulator_process.h"
#include "zetl_process.h"

namespace {

constexpr qint64 RigHz = 7150000;

struct TRun {
  int Status = -1;
  QJsonObject Json;
  QString Out, Err;
};

// Waits on the test's message loop, so that a fake rigctld of the test's own can answer.
TRun Finish(QProcess& process) {
  TRun run;
  if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000)) return run;
  run.Status = process.exitCode();
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Json = QJsonDocument::fromJson(run.Out.toUtf8()).object();
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

class QsyCommandTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> Directory;
  const quint16 RigPort = FreeLoopbackPort();
  std::unique_ptr<TSimulatorProcess> Simulator;

  QString Link() const { return Directory->filePath(QStringLiteral("sim")); }

  // nastaveni.ini: the default loop with COM2 on the simulator's terminal, [Sledovani] at its
  // rig, and more (Latin-1).
  void WriteSettings(const QByteArray& more = {}) {
    QFile settings(Directory->filePath(QStringLiteral("nastaveni.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[Zarizeni]\r\nCOM2=" + Link().toLocal8Bit() +
                   "\r\n[Sledovani]\r\nAdresa=127.0.0.1:" + QByteArray::number(RigPort) + "\r\n" +
                   more);
  }

  // zetl-sim on a loop a few steps off the model, its receiver on RigHz.
  void StartSimulator(const QStringList& more = {}) {
    Simulator = std::make_unique<TSimulatorProcess>(
        Link(), QStringList{"--rig", QString::number(RigPort), "--inductance-error", "3",
                            "--fixed-capacitance", "7", "--frequency", QString::number(RigHz)} +
                    more);
    QVERIFY2(Simulator->Ready, qPrintable(Simulator->StartLines.join(u'\n')));
  }

  TRun Qsy(const QStringList& arguments = {QStringLiteral("--json")}) {
    return Finish(*StartZetl(Directory->path(), QStringList{"qsy"} + arguments));
  }

  // The bytes that reached the simulator's line since the last call; -1 for one that came
  // while PTT read on.
  QList<int> SentBytes() {
    QList<int> sent;
    const QString marker = QString::asprintf("0x%02X ", TSimulatorProcess::MarkerByte);
    for (const QString& line : Simulator->LinesThroughMarker())
      if (line.contains(QStringLiteral("  in: ")) && !line.startsWith(marker))
        sent << (line.endsWith(QStringLiteral("  ptt: off"))
                     ? line.section(u' ', 0, 0).toInt(nullptr, 16)
                     : -1);
    return sent;
  }

  // "hz=byte" lines at the loop's truly best byte at each frequency, the rig back on RigHz.
  QByteArray BestBytes(std::initializer_list<qint64> frequencies) {
    RigClient rig(RigPort);
    QByteArray lines;
    for (const qint64 hz : frequencies) {
      if (rig.Ask("F " + QByteArray::number(hz)) != "RPRT 0") return "no rig";
      const int best = TSimulatorProcess::BestByte(Simulator->LinesThrough(QStringLiteral("rig ")));
      lines += QByteArray::number(hz) + '=' + QByteArray::number(best) + "\r\n";
    }
    rig.Ask("F " + QByteArray::number(RigHz));
    Simulator->LinesThrough(QStringLiteral("rig "));
    return lines;
  }

  // The rig's frequency as the simulator has it.
  QByteArray RigFrequency() {
    RigClient rig(RigPort);
    return rig.Connected ? rig.Ask("f") : QByteArray("no rig");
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

  // From the model, a peak a search found, and a calibration in use: the VFO lands on the
  // resonance the byte on the line has there, which zetl calc at that frequency confirms as the
  // same byte right on its resonance.
  void movesTheVfoToTheResonanceOfTheByte_data() {
    QTest::addColumn<QString>("knowledge");
    for (const char* knowledge : {"model", "found", "calibration"})
      QTest::newRow(knowledge) << knowledge;
  }
  void movesTheVfoToTheResonanceOfTheByte() {
    QFETCH(QString, knowledge);
    WriteSettings();
    StartSimulator();
    if (knowledge == QStringLiteral("found"))
      WriteSettings("[Nalezeno]\r\n" + BestBytes({7140000}));
    if (knowledge == QStringLiteral("calibration"))
      WriteSettings("[Kalibrace]\r\n" +
                    BestBytes({5357000, 7020000, 7180000, 10110000, 14020000, 14300000}) +
                    "Pouzit=1\r\n");
    const TRun run = Qsy();
    QVERIFY2(run.Status == 0, qPrintable(run.Err + run.Out));
    QCOMPARE(run.Json.value("outcome").toString(), QStringLiteral("done"));
    QCOMPARE(run.Json.value("knowledge").toString(), knowledge);
    QCOMPARE(run.Json.value("frequency_hz").toInteger(), RigHz);
    const qint64 resonance = run.Json.value("resonance_hz").toInteger();
    QVERIFY2(resonance != RigHz && std::abs(resonance - RigHz) < 100000,
             qPrintable(QString::number(resonance)));
    QCOMPARE(run.Json.value("new_frequency_hz").toInteger(), resonance);
    QCOMPARE(RigFrequency(), QByteArray::number(resonance));
    const int byte = run.Json.value("control_byte").toInt(-1);
    QCOMPARE(SentBytes(), QList<int>{byte});

    const TRun calc =
        Finish(*StartZetl(Directory->path(), {"calc", QString::number(resonance), "--json"}));
    QCOMPARE(calc.Json.value("control_byte").toInt(-1), byte);
    QCOMPARE(calc.Json.value("knowledge").toString(), knowledge);
    const double offset = calc.Json.value("tuning").toObject().value("offset_hz").toDouble(1e9);
    QVERIFY2(std::abs(offset) <= 2, qPrintable(QString::number(offset)));

    // Once there, the byte for the new frequency is the same one: a second qsy stays put.
    const TRun again = Qsy();
    QCOMPARE(again.Status, 0);
    QCOMPARE(again.Json.value("control_byte").toInt(-1), byte);
    QCOMPARE(again.Json.value("new_frequency_hz").toInteger(), resonance);
  }

  // Keyed, without a PTT reading, with the resonance beyond the upper limit (7.155 MHz, the
  // rig inside it), or without a rig: no byte reaches the line and the VFO stays.
  void movesNothingWhenItMayNot_data() {
    QTest::addColumn<QByteArray>("ptt");
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QByteArray>("limits");
    QTest::addColumn<bool>("rigAway");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("keyed") << QByteArray("T 1") << QStringList() << QByteArray() << false << 6
                           << "keyed"
                           << "the rig transmits";
    QTest::newRow("no PTT") << QByteArray() << QStringList{"--no-ptt"} << QByteArray() << false << 4
                            << "no_ptt"
                            << "PTT cannot be read";
    QTest::newRow("outside the limits")
        << QByteArray() << QStringList()
        << QByteArray("[Meze frekvence]\r\nHorn\xED kmitocet=7155000\r\n") << false << 1
        << "out_of_range"
        << "outside the limits: the limits are 30 Hz to 7155000 Hz";
    QTest::newRow("no rig") << QByteArray() << QStringList() << QByteArray() << true << 4
                            << "rig_unreachable"
                            << "No rig at 127.0.0.1:";
  }
  void movesNothingWhenItMayNot() {
    QFETCH(QByteArray, ptt);
    QFETCH(QStringList, simulator);
    QFETCH(QByteArray, limits);
    QFETCH(bool, rigAway);
    QFETCH(int, status);
    QFETCH(QString, outcome);
    QFETCH(QString, sentence);
    WriteSettings(limits);
    StartSimulator(simulator);
    RigClient rig(RigPort);
    QVERIFY(rig.Connected);
    if (!ptt.isEmpty()) QCOMPARE(rig.Ask(ptt), QByteArray("RPRT 0"));
    const quint16 port = rigAway ? FreeLoopbackPort() : RigPort;
    const TRun run = Qsy({"--json", "--rig", QStringLiteral("127.0.0.1:%1").arg(port)});
    QCOMPARE(run.Status, status);
    QCOMPARE(run.Json.value("outcome").toString(), outcome);
    QVERIFY2(run.Err.contains(sentence), qPrintable(run.Err));
    QCOMPARE(rig.Ask("f"), QByteArray::number(RigHz));
    QCOMPARE(SentBytes(), QList<int>());
  }

  // rigctld's dummy rig in VFO mode: the set names the VFO, and the text says where the
  // resonance came from.
  void movesRigctldsVfo() {
    TRigctldProcess rigctld({"--vfo"});
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    QCOMPARE(rigctld.Ask("F currVFO " + QByteArray::number(RigHz)), QByteArray("RPRT 0"));
    WriteSettings();
    StartSimulator();
    const TRun run = Qsy({"--rig", QStringLiteral("127.0.0.1:%1").arg(rigctld.Port)});
    QVERIFY2(run.Status == 0, qPrintable(run.Err));
    const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Frequency: %1 Hz").arg(RigHz));
    QVERIFY2(lines[2].endsWith(QStringLiteral(" Hz, from the loop's model")), qPrintable(lines[2]));
    const QString resonance = lines[2].section(u' ', 1, 1);
    QCOMPARE(lines[3], QStringLiteral("New frequency: %1 Hz").arg(resonance));
    QCOMPARE(rigctld.Ask("f currVFO"), resonance.toLatin1());
  }

  // A rig that refuses the set: its error, the byte on the line as for its frequency.
  void aRefusedSetGivesTheRigsError() {
    TFakeRigctld fake([](QTcpSocket& client, const QByteArray& request) {
      if (request == "\\chk_vfo") client.write("0\n");
      if (request == "f") client.write(QByteArray::number(RigHz) + '\n');
      if (request == "t") client.write("0\n");
      if (request.startsWith("F ")) client.write("RPRT -9\n");
    });
    WriteSettings();
    StartSimulator();
    const TRun run = Qsy({"--json", "--rig", QStringLiteral("127.0.0.1:%1").arg(fake.Port())});
    QCOMPARE(run.Status, 4);
    QCOMPARE(run.Json.value("outcome").toString(), QStringLiteral("rig_refused"));
    QCOMPARE(run.Json.value("rig_error").toInt(), -9);
    QVERIFY(run.Json.value("new_frequency_hz").isNull());
    QVERIFY2(run.Err.contains(QStringLiteral("the rig refused")), qPrintable(run.Err));
    QCOMPARE(std::count_if(fake.Requests.begin(), fake.Requests.end(),
                           [](const QByteArray& request) { return request.startsWith("F "); }),
             1);
    QCOMPARE(SentBytes(), QList<int>{run.Json.value("control_byte").toInt(-1)});
  }
};

}  // namespace

QTEST_GUILESS_MAIN(QsyCommandTest)
#include "qsy_command_test.moc"
