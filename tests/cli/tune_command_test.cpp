// zetl tune through the real executable: a real rigctld with the dummy rig (whose frequency
// and PTT the test sets) and zetl-sim as the device. The dummy's S-meter is a sawtooth in
// time, so these runs show the refusals and the pipeline, not where the peak lies.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "rigctld_process.h"
#include "simulator_process.h"
#include "zetl_process.h"

namespace {

// Status stays -1 when the run times out. A process's own exit status is compared with 0 or more,
// so a hung zetl fails the test instead of passing as some result.
struct TResult {
  int Status = -1;
  QString Out, Err;
};

class TuneCommandTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir Directory;
  std::unique_ptr<TSimulatorProcess> Simulator;

  // nastaveni.ini: zetl-sim's terminal (or devicePath) as COM2, [Sledovani] at rigPort, then
  // the lines of more.
  void WriteSettings(quint16 rigPort, const QString& devicePath = {}, const QByteArray& more = {}) {
    QFile settings(Directory.filePath(QStringLiteral("nastaveni.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[Zarizeni]\r\nCOM2=" +
                   (devicePath.isEmpty() ? Simulator->Link : devicePath).toLocal8Bit() +
                   "\r\n[Sledovani]\r\nAdresa=127.0.0.1:" + QByteArray::number(rigPort) + "\r\n" +
                   more);
  }

  // For runs that need nothing from the test while they go. stopsMidSearch starts its process
  // itself, because it has to act between two probes.
  TResult Tune(const QStringList& arguments) {
    const auto process = StartZetl(Directory.path(), QStringList{"tune"} + arguments);
    TResult result;
    if (!process->waitForFinished(30000)) return result;
    result.Status = process->exitCode();
    result.Out = QString::fromUtf8(process->readAllStandardOutput());
    result.Err = QString::fromUtf8(process->readAllStandardError());
    return result;
  }

 private slots:
  void init() {
    QVERIFY(Directory.isValid());
    Simulator = std::make_unique<TSimulatorProcess>(Directory.filePath(QStringLiteral("tty")));
    QVERIFY(Simulator->Ready);
  }
  // Qt Test calls this after each data row, a failed one too, so no simulator or unread byte
  // carries over into the next.
  void cleanup() { Simulator.reset(); }

  // Each refusal before anything moves: its status, a sentence, and no byte on the line.
  void refusesWithoutSwitching_data() {
    QTest::addColumn<QString>("rigFrequency");  // empty: no rigctld listens
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QString>("device");  // empty: zetl-sim
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("outcome");  // as --json names it
    const QString f40 = QStringLiteral("7074000");
    QTest::newRow("reads out of range") << f40 << false << QString() << QStringList{"--reads", "0"}
                                        << 2 << "--reads takes a whole number from 1 to 20"
                                        << "usage";
    QTest::newRow("span no number") << f40 << false << QString() << QStringList{"--span", "x"} << 2
                                    << "--span takes a whole number from 1 to 255"
                                    << "usage";
    QTest::newRow("settle too long")
        << f40 << false << QString() << QStringList{"--settle", "10001"} << 2
        << "--settle takes a whole number from 1 to 10000"
        << "usage";
    QTest::newRow("no settle time") << f40 << false << QString() << QStringList{"--settle", "0"}
                                    << 2 << "--settle takes a whole number from 1 to 10000"
                                    << "usage";
    QTest::newRow("an argument") << f40 << false << QString() << QStringList{"7MHz"} << 2
                                 << "tune takes no arguments"
                                 << "usage";
    QTest::newRow("a bad address") << f40 << false << QString() << QStringList{"--rig", "a:b:c"}
                                   << 2 << "is no rigctld address"
                                   << "usage";
    QTest::newRow("no rigctld") << QString() << false << QString() << QStringList{} << 4
                                << "No rig at 127.0.0.1:"
                                << "rig_unreachable";
    QTest::newRow("outside the limits") << QStringLiteral("145000000") << false << QString()
                                        << QStringList{} << 1 << "lies outside the limits"
                                        << "out_of_range";
    QTest::newRow("keyed") << f40 << true << QString() << QStringList{} << 6
                           << "The transmitter is keyed: the search did not start, and nothing "
                              "was switched."
                           << "keyed";
    QTest::newRow("no port") << f40 << false << Directory.filePath(QStringLiteral("none"))
                             << QStringList{} << 3 << "Port COM2"
                             << "port_unavailable";
  }
  void refusesWithoutSwitching() {
    QFETCH(QString, rigFrequency);
    QFETCH(bool, keyed);
    QFETCH(QString, device);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, sentence);
    QFETCH(QString, outcome);
    TRigctldProcess rigctld;
    if (!rigFrequency.isEmpty()) {
      QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
      QCOMPARE(rigctld.Ask("F " + rigFrequency.toLatin1()), QByteArray("RPRT 0"));
      QCOMPARE(rigctld.Ask(keyed ? "T 1" : "T 0"), QByteArray("RPRT 0"));
    }
    WriteSettings(rigctld.Port, device);
    const TResult result = Tune(arguments);
    QCOMPARE(result.Status, status);
    QVERIFY2(result.Err.contains(sentence), qPrintable(result.Err));
    QVERIFY2(!result.Out.contains(QStringLiteral("ControlByte")), qPrintable(result.Out));
    // The same with --json: one object, naming the way out.
    const TResult json = Tune(arguments + QStringList{"--json"});
    QCOMPARE(json.Status, status);
    QCOMPARE(json.Out.count(u'\n'), 1);
    const QJsonObject object = QJsonDocument::fromJson(json.Out.toUtf8()).object();
    QCOMPARE(object.value("outcome").toString(), outcome);
    QCOMPARE(object.value("exit_status").toInt(), status);
    QCOMPARE(Simulator->NextByte(300), -1);
  }

  // A whole search on the dummy rig: each probe on standard error and on the line, the JSON
  // object, and the byte it names is the last that reached the device.
  void searchesAndReportsInJson() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    QCOMPARE(rigctld.Ask("F 7074000"), QByteArray("RPRT 0"));
    WriteSettings(rigctld.Port);
    const TResult result =
        Tune({"--span", "3", "--settle", "20", "--reads", "1", "--json", "--save"});
    QVERIFY2(result.Status == 0 || result.Status == 5, qPrintable(result.Err));
    const QJsonObject json = QJsonDocument::fromJson(result.Out.toUtf8()).object();
    QCOMPARE(json.value("frequency_hz").toInteger(), 7074000);
    const int predicted = json.value("predicted_byte").toInt(-1);
    QVERIFY(predicted > 0);
    const QJsonArray probes = json.value("probes").toArray();
    QVERIFY(probes.size() >= 3);  // the predicted byte, its neighbours, a re-read or more
    QCOMPARE(result.Err.count(QStringLiteral("probe step ")), probes.size());
    QList<int> sent;
    for (int byte; (byte = Simulator->NextByte(500)) >= 0;) sent << byte;
    // Each probe reached the line in its turn, the predicted byte first; a search without a
    // clear peak then puts the predicted byte back.
    QList<int> probed;
    for (const QJsonValue& probe : probes) probed << probe.toObject().value("byte").toInt(-1);
    QCOMPARE(probed.first(), predicted);
    QCOMPARE(sent.mid(0, probed.size()), probed);
    QCOMPARE(json.value("control_byte").toInt(-1), sent.last());
    QCOMPARE(json.value("clear").toBool(), result.Status == 0);
    QCOMPARE(json.value("outcome").toString(),
             result.Status == 0 ? QStringLiteral("clear_peak") : QStringLiteral("no_clear_peak"));
    QCOMPARE(json.value("saved").toBool(), result.Status == 0);
    if (result.Status == 5) QCOMPARE(sent.last(), predicted);
    for (const char* key : {"peak_db", "median_db"}) QVERIFY(json.contains(key));
  }

  // Each stored [Hledani] value the search cannot use is named once with the value used in its
  // place, unless its option stands in for it; a settle time of 0 is one of them.
  void namesSearchSettingsItCannotUse() {
    WriteSettings(0, {}, "[Hledani]\r\nUstaleni=0\r\nCteni=1000\r\n");
    const QString file = Directory.filePath(QStringLiteral("nastaveni.ini"));
    const QString settle = "Ustaleni=0 in [Hledani] of " + file +
                           " is not a whole number from 1 to 10000, so the search uses 300.\n";
    const QString reads = "Cteni=1000 in [Hledani] of " + file +
                          " is not a whole number from 1 to 20, so the search uses 3.\n";
    const TResult stored = Tune({});
    QCOMPARE(stored.Status, 4);  // no rigctld listens
    QCOMPARE(stored.Err.count(settle), 1);
    QCOMPARE(stored.Err.count(reads), 1);
    const TResult given = Tune({"--settle", "20"});
    QCOMPARE(given.Err.count(QStringLiteral("Ustaleni=")), 0);
    QCOMPARE(given.Err.count(reads), 1);
  }

  // Mid-search, after the first probe: the rig keyed for a while, or rigctld killed.
  void stopsMidSearch_data() {
    QTest::addColumn<bool>("kill");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("keyed") << false << 6 << "The transmitter was keyed"
                           << "keyed";
    QTest::newRow("rig lost") << true << 4 << "The rig went away mid-search"
                              << "rig_lost";
  }
  void stopsMidSearch() {
    QFETCH(bool, kill);
    QFETCH(int, status);
    QFETCH(QString, sentence);
    QFETCH(QString, outcome);
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    QCOMPARE(rigctld.Ask("F 7074000"), QByteArray("RPRT 0"));
    WriteSettings(rigctld.Port);
    const auto process = StartZetl(Directory.path(), {"tune", "--settle", "300", "--json"});
    process->setReadChannel(QProcess::StandardError);
    QByteArray err;
    while (!err.contains("probe step ") && process->waitForReadyRead(5000))
      err += process->readAllStandardError();
    QVERIFY2(err.contains("probe step "), err.constData());
    if (kill) {
      rigctld.Kill();
    } else {
      QCOMPARE(rigctld.Ask("T 1"), QByteArray("RPRT 0"));
      QTest::qWait(600);
      QCOMPARE(rigctld.Ask("T 0"), QByteArray("RPRT 0"));
    }
    // Keyed before the relays left the predicted byte (its first probe), the search may have
    // ended already.
    QVERIFY(process->state() == QProcess::NotRunning || process->waitForFinished(10000));
    QCOMPARE(process->exitCode(), status);
    QVERIFY(QString::fromUtf8(err + process->readAllStandardError()).contains(sentence));
    const QJsonObject json = QJsonDocument::fromJson(process->readAllStandardOutput()).object();
    QCOMPARE(json.value("outcome").toString(), outcome);
    QList<int> sent;
    for (int byte; (byte = Simulator->NextByte(300)) >= 0;) sent << byte;
    QCOMPARE(json.value("control_byte").toInt(-1), sent.last());
    // Keyed: the predicted byte went back; lost: nothing more went out.
    if (!kill) QCOMPARE(sent.last(), json.value("predicted_byte").toInt());
    QVERIFY(sent.size() <= 3);
  }
};

}  // namespace

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TuneCommandTest)
#include "tune_command_test.moc"
