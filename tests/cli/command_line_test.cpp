// zetl with a command word, run as the operator runs it: the real executable in a temporary
// current directory, real settings files, zetl-sim as the device.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include <sys/stat.h>

#include "calibration_point.h"
#include "default_parameters.h"
#include "rigctld_process.h"
#include "seven_megahertz_report.h"
#include "simulator_process.h"
#include "tuning.h"

namespace {

struct TRun {
  int Status = -1;
  QString Out;
  QString Err;
};

}  // namespace

class TCommandLineTest : public QObject {
  Q_OBJECT

  QTemporaryDir Dir;

  QString SettingsFile() const { return Dir.filePath(QStringLiteral("nastaveni.ini")); }

  void WriteSettings(const QByteArray& text,
                     const QString& name = QStringLiteral("nastaveni.ini")) {
    QFile file(Dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  // display: the offscreen platform stands in for a display, so that the window may open.
  TRun Run(const QStringList& arguments, const QString& locale = QStringLiteral("C.UTF-8"),
           bool display = false) {
    QProcess process;
    process.setWorkingDirectory(Dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the command line needs no display
    if (display) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(ZETL_PATH), arguments);
    if (!process.waitForFinished(20000)) {
      process.kill();
      process.waitForFinished();
      return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  QJsonObject Json(const QStringList& arguments) {
    const TRun run = Run(arguments + QStringList{QStringLiteral("--json")});
    if (run.Status != 0) qWarning() << run.Err;
    return QJsonDocument::fromJson(run.Out.toUtf8()).object();
  }

 private slots:
  void init() {
    QFile::remove(SettingsFile());
    QDir(Dir.path()).removeRecursively();
    QDir().mkpath(Dir.path());
  }

  void calcPrintsTheReportAndTheByteWithoutTouchingAFile() {
    const TRun run = Run({"calc", "7MHz"});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Err, QString());
    const QString head = SevenMegahertzReport.join(u'\n') + "\nControlByte: 85 (0x55)\n\n";
    QCOMPARE(run.Out.left(head.size()), head);
    // The readout follows, as the tuning window shows it.
    QVERIFY(run.Out.contains(QStringLiteral("\nRezonance: 7 036.14 kHz\nOdchylka: +36.14 kHz\n")));
    QVERIFY(run.Out.endsWith(QStringLiteral("Rezonance je mimo šířku pásma.\n")));
    QVERIFY(QDir(Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  }

  void calcFollowsTheLocalesDecimalSeparator() {
    const TRun run = Run({"calc", "7MHz"}, QStringLiteral("cs_CZ.UTF-8"));
    if (run.Out.contains(QStringLiteral("3.43519676467213E-10")))
      QSKIP("no Czech locale on this machine");
    QVERIFY(run.Out.contains(QStringLiteral("Kapacita:              3,43519676467213E-10  F")));

    // The frequency argument is read as the report writes numbers, and with a point as well.
    const TRun comma = Run({"calc", "7,0745MHz", "--json"}, QStringLiteral("cs_CZ.UTF-8"));
    QCOMPARE(comma.Status, 0);
    QCOMPARE(QJsonDocument::fromJson(comma.Out.toUtf8()).object().value("frequency_hz").toInteger(),
             7074500);
    QCOMPARE(comma.Out, Run({"calc", "7.0745MHz", "--json"}, QStringLiteral("cs_CZ.UTF-8")).Out);
    const TRun both = Run({"calc", "7.074,5MHz"}, QStringLiteral("cs_CZ.UTF-8"));
    QCOMPARE(both.Status, 2);
    QVERIFY2(both.Err.contains(QStringLiteral("'7.074,5MHz' is no frequency")),
             qPrintable(both.Err));
  }

  void jsonGivesTheSameLinesAndValues() {
    const QJsonObject result = Json({"calc", "7MHz"});
    QCOMPARE(result.value("frequency_hz").toInteger(), 7000000);
    QCOMPARE(result.value("control_byte").toInt(), 85);
    QCOMPARE(result.value("steps_pf").toArray(), (QJsonArray{256, 64, 16, 4}));
    QStringList report;
    for (const QJsonValue line : result.value("report").toArray()) report << line.toString();
    QCOMPARE(report, SevenMegahertzReport);
    // Each value, printed with 15 digits, is the report's figure.
    const auto figure = [&](const char* key) {
      return QString::number(result.value(QLatin1String(key)).toDouble(), 'G', 15);
    };
    QCOMPARE(figure("inductance_h"), QStringLiteral("1.50484775666427E-06"));
    QCOMPARE(figure("capacitance_f"), QStringLiteral("3.43519676467213E-10"));
    QCOMPARE(figure("wire_resistance_ohm"), QStringLiteral("0.0825411603808313"));
    QCOMPARE(figure("skin_depth_m"), QStringLiteral("2.54202179377352E-05"));
    QCOMPARE(figure("wire_length_m"), QStringLiteral("1.4765485471872"));
  }

  // The readout under its field names; the power moves the capacitor voltage alone.
  void jsonCarriesTheReadout() {
    const QJsonObject tuning = Json({"calc", "7MHz"}).value("tuning").toObject();
    QCOMPARE(tuning.keys(),
             (QStringList{"achieved_capacitance_f", "achieved_resonance_hz", "bandwidth_hz",
                          "capacitor_voltage_v", "efficiency", "highest_hz", "loss_resistance_ohm",
                          "lowest_hz", "nearest_byte", "nearest_resonance_hz", "offset_hz", "q",
                          "radiation_resistance_ohm", "swr"}));
    QCOMPARE(tuning.value("nearest_byte").toInt(), 86);
    QCOMPARE(qRound(tuning.value("achieved_resonance_hz").toDouble()), 7036139);
    QVERIFY(tuning.value("highest_hz").isNull());  // no base capacitance: no upper end
    QCOMPARE(qRound(tuning.value("capacitor_voltage_v").toDouble()), 2300);
    const QJsonObject at25W = Json({"calc", "7MHz", "--power", "25"}).value("tuning").toObject();
    QCOMPARE(qRound(at25W.value("capacitor_voltage_v").toDouble()), 1150);
    QCOMPARE(at25W.value("swr"), tuning.value("swr"));
  }

  // Points stored, listed, switched on: the calibrated byte goes out, and the file keeps
  // every other line as it was.
  void calibrationThroughTheCommandLine() {
    const QByteArray stored = "; my loop\r\n[Antena]\r\nPrumer smycky=47\r\n";
    WriteSettings(stored);
    QCOMPARE(Run({"calibrate", "add", "7.03MHz", "88"}).Status, 0);
    QCOMPARE(Run({"calibrate", "add", "14100kHz", "0x0f"}).Status, 0);
    QCOMPARE(Json({"calc", "7.1MHz"}).value("control_byte").toInt(), 83);  // not in use yet
    QCOMPARE(Run({"calibrate", "on"}).Status, 0);
    const QJsonObject result = Json({"calc", "7.1MHz"});
    QCOMPARE(result.value("control_byte").toInt(), 86);
    const QJsonObject calibration = result.value("calibration").toObject();
    QVERIFY(calibration.value("in_use").toBool());
    QCOMPARE(calibration.value("points").toArray().size(), 2);
    // Two points pin the loop at their bytes; both come out again as the fit's bytes.
    QCOMPARE(calibration.value("exact_points").toInt(), 2);
    QCOMPARE(calibration.value("points_fitted").toInt(), 2);
    for (const QJsonValue point : calibration.value("points").toArray())
      QVERIFY(std::abs(point.toObject().value("residual_steps").toDouble()) < 0.5);
    QCOMPARE(result.value("report").toArray().at(0).toString(),
             QStringLiteral("Zadaná frekvence:           7100000 Hz"));

    const TRun list = Run({"calibrate", "list"});
    QCOMPARE(list.Status, 0);
    QVERIFY(list.Out.contains(QStringLiteral("14100000 Hz  byte 15")));
    QVERIFY(list.Out.contains(QStringLiteral("in use: yes")));
    QVERIFY(list.Out.contains(QStringLiteral("points reproduced exactly 2 of 2, worst residual")));
    // Beyond the two points' span a byte that is not the model's is said on standard error.
    const TRun far = Run({"calc", "28.5MHz"});
    QCOMPARE(far.Status, 0);
    QVERIFY2(far.Err.contains(QStringLiteral("outside the measured span 7.030-14.10 MHz: the "
                                             "calibrated step 4 differs from the model's 5.")),
             qPrintable(far.Err));
    QCOMPARE(Run({"calc", "10.1MHz"}).Err, QString());
    // A point at a stored frequency replaces it, and says so.
    QVERIFY(Run({"calibrate", "add", "7.03MHz", "90"})
                .Out.startsWith(QStringLiteral("replaced: 7030000 Hz  byte 88 -> byte 90\n")));
    const QJsonObject back = Json({"calibrate", "add", "7.03MHz", "88"});
    QCOMPARE(back.value("outcome").toString(), QStringLiteral("done"));
    QCOMPARE(back.value("replaced").toObject(),
             (QJsonObject{{"frequency_hz", 7030000}, {"old_byte", 90}, {"new_byte", 88}}));
    QCOMPARE(back.value("calibration").toObject().value("points").toArray().size(), 2);
    QVERIFY(Json({"calibrate", "add", "21MHz", "3"}).value("replaced").isNull());
    QCOMPARE(Run({"calibrate", "remove", "21MHz"}).Status, 0);
    QCOMPARE(Run({"calibrate", "remove", "14.1MHz"}).Status, 0);
    QCOMPARE(Run({"calibrate", "off"}).Status, 0);
    QFile file(SettingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stored + "[Kalibrace]\r\n7030000=88\r\nPouzit=0\r\n");
    QCOMPARE(Run({"calibrate", "add", "7MHz", "256"}).Status, 2);
    QCOMPARE(Run({"calibrate", "move"}).Status, 2);
  }

  // Measured resonances alone calibrate the loop: listed as their own block with their
  // residuals, in text and JSON, and removed by byte.
  void measuredResonancesThroughTheCommandLine() {
    // The model's loop with 2 % more capacitance, each byte measured to 200 Hz.
    const double inductanceH = zetl::LoopInductance(zetl::testing_support::DefaultParameters());
    QByteArray measured = "[Zmereno]\r\n";
    std::vector<int32_t> bytes{24, 255};
    for (int32_t k = 0; k < zetl::BankStepCount; ++k) bytes.push_back(24 ^ (1 << k));
    for (const int32_t byte : bytes) {
      const double hz = *zetl::BankResonanceHz(inductanceH * 1.02, 0, byte, zetl::NominalSteps());
      measured +=
          QByteArray::number(byte) + '=' + QByteArray::number(std::llround(hz)) + " 200\r\n";
    }
    WriteSettings("[Kalibrace]\r\nPouzit=1\r\n" + measured + "bad=1\r\n");
    const TRun list = Run({"calibrate", "list"});
    QCOMPARE(list.Status, 0);
    QVERIFY2(list.Out.contains(
                 QRegularExpression("^measured: byte 24  \\d+ Hz \\+- 200 Hz  residual -?\\d+ Hz$",
                                    QRegularExpression::MultilineOption)),
             qPrintable(list.Out));
    QVERIFY(list.Out.contains(QStringLiteral("in use: yes")));
    QVERIFY(list.Out.contains(QStringLiteral("ignored line in [Zmereno]: bad")));
    // The fit's quality names the measurements it stands on, not only the points.
    QVERIFY2(
        list.Out.contains(QRegularExpression(
            QStringLiteral("measured resonances %1, worst residual \\d+ Hz$").arg(bytes.size()),
            QRegularExpression::MultilineOption)),
        qPrintable(list.Out));
    const QJsonObject calibration = Json({"calibrate", "list"}).value("calibration").toObject();
    QVERIFY(calibration.value("in_use").toBool());
    QVERIFY(calibration.value("points").toArray().isEmpty());
    const QJsonArray array = calibration.value("measured").toArray();
    QCOMPARE(array.size(), static_cast<qsizetype>(bytes.size()));
    for (const QJsonValue value : array) {
      const QJsonObject entry = value.toObject();
      QCOMPARE(entry.keys(),
               (QStringList{"byte", "frequency_hz", "residual_hz", "uncertainty_hz"}));
      QCOMPARE(entry.value("uncertainty_hz").toDouble(), 200.0);
      QVERIFY(std::abs(entry.value("residual_hz").toDouble()) < 200);
    }
    QCOMPARE(array.first().toObject().value("byte").toInt(), 8);  // by rising byte

    QCOMPARE(Run({"calibrate", "remove-measured", "0x18"}).Status, 0);
    QFile file(SettingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("\n24="));
    QCOMPARE(Json({"calibrate", "list"})
                 .value("calibration")
                 .toObject()
                 .value("measured")
                 .toArray()
                 .size(),
             static_cast<qsizetype>(bytes.size() - 1));
    QCOMPARE(Run({"calibrate", "remove-measured", "256"}).Status, 2);
    QCOMPARE(Run({"calibrate", "remove-measured"}).Status, 2);
  }

  // The truly best bytes of a loop the program does not know, as zetl tune finds them: the
  // default 47 cm loop with 3 % more inductance, 8 pF of stray fixed capacitance and each
  // capacitor its own (zetl-sim --seed 1 --inductance-error 3 --fixed-capacitance 8
  // --step-tolerance 3 --stray 0.5).
  void calibrationOfALoopOffTheModel_data() {
    QTest::addColumn<QByteArray>("points");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("span");
    // Beyond the points' span, where a few points do not pin the loop.
    QTest::addColumn<QStringList>("beyond");
    QTest::newRow("three on 40 m")
        << QByteArray("7000000=81\r\n7100000=79\r\n7200000=77\r\n") << 3
        << QStringLiteral("7.000-7.200 MHz") << QStringList{"5.3MHz", "14.2MHz"};
    QTest::newRow("two 100 kHz apart")
        << QByteArray("7000000=81\r\n7100000=79\r\n") << 2 << QStringLiteral("7.000-7.100 MHz")
        << QStringList{"10MHz", "14.2MHz", "18.1MHz", "21.2MHz", "24.9MHz", "28MHz"};
    // Their fitted resonances lie tens of kilohertz from the points: a mean error in hertz
    // would call this fit poor.
    QTest::newRow("twelve on 60 to 20 m")
        << QByteArray(
               "5351500=144\r\n5359000=143\r\n5366500=143\r\n7000000=81\r\n7100000=79\r\n"
               "7200000=77\r\n10100000=37\r\n10125000=37\r\n10150000=37\r\n14000000=19\r\n"
               "14175000=18\r\n14350000=18\r\n")
        << 12 << QString() << QStringList{};
  }
  // The list says how many points the fit gives back as their own bytes and the worst in steps;
  // beyond the points' span a byte stays beside the model's, and differs from it only with a
  // note on standard error.
  void calibrationOfALoopOffTheModel() {
    QFETCH(QByteArray, points);
    QFETCH(int, count);
    QFETCH(QString, span);
    QFETCH(QStringList, beyond);
    const auto json = [](const TRun& run) {
      return QJsonDocument::fromJson(run.Out.toUtf8()).object();
    };
    // The model's byte: its nearest step, as its readout gives it with the calibration off.
    WriteSettings("[Kalibrace]\r\n" + points + "Pouzit=0\r\n");
    QList<int> modelBytes;
    for (const QString& frequency : beyond)
      modelBytes << json(Run({"calc", frequency, "--json"}))
                        .value("tuning")
                        .toObject()
                        .value("nearest_byte")
                        .toInt(-1);
    WriteSettings("[Kalibrace]\r\n" + points + "Pouzit=1\r\n");

    const TRun list = Run({"calibrate", "list"});
    QCOMPARE(list.Status, 0);
    QVERIFY2(
        list.Out.contains(
            QStringLiteral("points reproduced exactly %1 of %1, worst residual 0.").arg(count)),
        qPrintable(list.Out));
    QVERIFY2(!list.Out.contains(QStringLiteral("rms")), qPrintable(list.Out));

    bool noted = false;
    for (qsizetype i = 0; i < beyond.size(); ++i) {
      const TRun run = Run({"calc", beyond[i], "--json"});
      QCOMPARE(run.Status, 0);
      const int byte = json(run).value("control_byte").toInt(-1);
      QVERIFY2(std::abs(byte - modelBytes[i]) <= 1,
               qPrintable(QStringLiteral("%1: step %2, the model's %3")
                              .arg(beyond[i])
                              .arg(byte)
                              .arg(modelBytes[i])));
      const QString note = QStringLiteral(
                               "zetl: outside the measured span %1: the calibrated step %2 "
                               "differs from the model's %3.\n")
                               .arg(span)
                               .arg(byte)
                               .arg(modelBytes[i]);
      QCOMPARE(run.Err, byte == modelBytes[i] ? QString() : note);
      noted = noted || byte != modelBytes[i];
    }
    QVERIFY(beyond.isEmpty() || noted);
  }

  void frequencyTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("hertz");
    QTest::newRow("MHz") << "7MHz" << qint64{7000000};
    QTest::newRow("decimal MHz") << "7.074MHz" << qint64{7074000};
    QTest::newRow("half a kHz in MHz") << "7.0745MHz" << qint64{7074500};
    QTest::newRow("space and kHz") << "3500 kHz" << qint64{3500000};
    QTest::newRow("letter case") << "14.2mhz" << qint64{14200000};
    QTest::newRow("bare hertz") << "7074000" << qint64{7074000};
    QTest::newRow("GHz") << "0.01GHz" << qint64{10000000};
  }
  void frequencyTexts() {
    QFETCH(QString, text);
    QFETCH(qint64, hertz);
    QCOMPARE(Json({"calc", text}).value("frequency_hz").toInteger(), hertz);
  }

  // Rows: settings file, arguments, exit status, a part of the message on standard error, and
  // the outcome --json names.
  void exitStatuses_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("outcome");
    const QByteArray noDevice = "[Zarizeni]\r\nCOM2=/dev/zetl-no-such-tty\r\n";
    QTest::newRow("above the limit")
        << QByteArray() << QStringList{"calc", "31MHz"} << 1 << "30 Hz to 30000000 Hz"
        << "out_of_range";
    QTest::newRow("below the stored limit")
        << QByteArray("[Meze frekvence]\r\nDolni kmitocet=1800000\r\n")
        << QStringList{"calc", "1MHz"} << 1 << "1800000 Hz to 30000000 Hz"
        << "out_of_range";
    QTest::newRow("beyond every entry")
        << QByteArray() << QStringList{"calc", "99999999999999Hz"} << 1 << "outside the limits"
        << "out_of_range";
    QTest::newRow("no wire") << QByteArray("[Antena]\r\nPrumer vodice=0\r\n")
                             << QStringList{"calc", "7MHz"} << 1
                             << "A loop of 470 mm with a wire of 0 mm has no positive inductance"
                             << "calculation_failed";
    QTest::newRow("negative loop")
        << QByteArray("[Antena]\r\nPrumer smycky=-47\r\n") << QStringList{"calc", "7MHz"} << 1
        << "A loop of -470 mm with a wire of 4 mm has no positive inductance"
        << "calculation_failed";
    QTest::newRow("loop narrower than the wire")
        << QByteArray("[Antena]\r\nPrumer smycky=2\r\nPrumer smycky jednotka=3\r\n")
        << QStringList{"calc", "7MHz", "--send"} << 1
        << "A loop of 2 mm with a wire of 4 mm has no positive inductance"
        << "calculation_failed";
    QTest::newRow("both diameters negative")
        << QByteArray("[Antena]\r\nPrumer smycky=-47\r\nPrumer vodice=-4\r\n")
        << QStringList{"calc", "7MHz"} << 1 << "has no positive inductance"
        << "calculation_failed";
    QTest::newRow("not a number") << QByteArray() << QStringList{"calc", "seven"} << 2 << "seven"
                                  << "usage";
    QTest::newRow("a fraction of a hertz")
        << QByteArray() << QStringList{"calc", "1.5Hz"} << 2 << "whole number of hertz"
        << "usage";
    QTest::newRow("a decimal comma where the locale has a point")
        << QByteArray() << QStringList{"calc", "7,5MHz"} << 2 << "'7,5MHz' is no frequency"
        << "usage";
    QTest::newRow("unknown command")
        << QByteArray() << QStringList{"scan", "7MHz"} << 2 << "Unknown command 'scan'"
        << "usage";
    QTest::newRow("unknown option")
        << QByteArray() << QStringList{"calc", "7MHz", "--fast"} << 2 << "fast"
        << "usage";
    QTest::newRow("option of another command")
        << QByteArray() << QStringList{"send", "1", "--json"} << 2 << "--json"
        << "usage";
    QTest::newRow("settings file is a directory")
        << QByteArray() << QStringList{"calc", "7MHz", "--settings", "."} << 2
        << "Cannot read the settings file"
        << "settings_unreadable";
    QTest::newRow("byte out of range") << QByteArray() << QStringList{"send", "256"} << 2 << "256"
                                       << "usage";
    QTest::newRow("negative frequency")
        << QByteArray() << QStringList{"calc", "-7MHz"} << 2 << "'-7MHz' is a negative value"
        << "usage";
    QTest::newRow("negative byte")
        << QByteArray() << QStringList{"send", "-1"} << 2 << "must follow --"
        << "usage";
    QTest::newRow("negative byte after --")
        << QByteArray() << QStringList{"send", "--", "-1"} << 2 << "'-1' is no byte"
        << "usage";
    QTest::newRow("tiny power") << QByteArray() << QStringList{"calc", "7MHz", "--power", "1e-320"}
                                << 2 << "from 0.001 to 100000"
                                << "usage";
    QTest::newRow("no power") << QByteArray() << QStringList{"calc", "7MHz", "--power", "0"} << 2
                              << "no power in watts"
                              << "usage";
    QTest::newRow("calibration point below the limits")
        << QByteArray() << QStringList{"calibrate", "add", "1Hz", "5"} << 1
        << "30 Hz to 30000000 Hz"
        << "out_of_range";
    QTest::newRow("calibration point above the limits")
        << QByteArray() << QStringList{"calibrate", "add", "99GHz", "5"} << 1
        << "30 Hz to 30000000 Hz"
        << "out_of_range";
    QTest::newRow("calibration point beyond every entry")
        << QByteArray() << QStringList{"calibrate", "add", "1000000000000000", "5"} << 1
        << "outside the limits"
        << "out_of_range";
    QTest::newRow("speed zero") << QByteArray(
                                       "[Port]\r\nRychlost=0\r\n[Zarizeni]\r\nCOM2=/dev/null\r\n")
                                << QStringList{"send", "1"} << 3
                                << "rychlost 0 Bd není rychlost linky"
                                << "port_unavailable";
    QTest::newRow("negative speed")
        << QByteArray("[Port]\r\nRychlost=-9600\r\n[Zarizeni]\r\nCOM2=/dev/null\r\n")
        << QStringList{"calc", "7MHz", "--send"} << 3 << "rychlost -9600 Bd není rychlost linky"
        << "port_unavailable";
    QTest::newRow("calc cannot open the port")
        << noDevice << QStringList{"calc", "7MHz", "--send"} << 3 << "Port COM2 není k dispozici"
        << "port_unavailable";
    QTest::newRow("port in English") << noDevice << QStringList{"send", "0x55", "--lang", "en"} << 3
                                     << "zetl: Port COM2 is not available.\n"
                                     << "port_unavailable";
    QTest::newRow("no language") << QByteArray() << QStringList{"calc", "7MHz", "--lang", "de"} << 2
                                 << "'de' is no language: --lang takes cs or en"
                                 << "usage";
    QTest::newRow("two languages")
        << QByteArray() << QStringList{"follow", "--lang", "en", "--lang", "cs"} << 2
        << "--lang is given more than once"
        << "usage";
    QTest::newRow("send names the device and the reason")
        << noDevice << QStringList{"send", "0x55"} << 3
        << "zetl: COM2 (/dev/zetl-no-such-tty): zařízení neexistuje\nzetl: Port COM2 není k "
           "dispozici.\n"
        << "port_unavailable";
    QTest::newRow("send names the device and the reason in English")
        << noDevice << QStringList{"send", "0x55", "--lang", "en"} << 3
        << "zetl: COM2 (/dev/zetl-no-such-tty): no such device\nzetl: Port COM2 is not "
           "available.\n"
        << "port_unavailable";
  }
  void exitStatuses() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, outcome);
    if (!settings.isNull()) WriteSettings(settings);
    const TRun run = Run(arguments);
    QCOMPARE(run.Status, status);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    if (status != 3) QCOMPARE(run.Out, QString());  // results only when there are any
    // With --json, one object on one line names the way out, whatever it was.
    if (!QStringList{"send", "follow"}.contains(arguments.first())) {
      const TRun json = Run(arguments + QStringList{"--json"});
      QCOMPARE(json.Status, status);
      QCOMPARE(json.Out.count(u'\n'), 1);
      const QJsonObject object = QJsonDocument::fromJson(json.Out.toUtf8()).object();
      QCOMPARE(object.value("outcome").toString(), outcome);
      QCOMPARE(object.value("exit_status").toInt(), status);
      // A calculation that went through keeps its results beside a port that failed.
      if (status == 3) QVERIFY(object.value("control_byte").isDouble());
    }
    QFile file(SettingsFile());
    if (!settings.isNull()) {
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), settings);  // the command line never writes the settings
    } else {
      QVERIFY(!file.exists());  // nor makes them, even for a refused point
    }
  }

  // A file named with --settings must be one that can be read; the defaults in its place
  // would send the byte of another loop. Rows: what the named path is, the reason given.
  void namedSettingsFileMustBeReadable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a typo") << "nastavení.ini"
                            << "there is no such file";
    QTest::newRow("empty") << ""
                           << "--settings names no file";
    QTest::newRow("dangling link") << "dangling"
                                   << "it is a link to nothing";
    QTest::newRow("a device") << "/dev/zero"
                              << "it is no regular file";
    QTest::newRow("a FIFO") << "fifo"
                            << "it is no regular file";
    QTest::newRow("CR line ends") << "cr.ini"
                                  << "its lines end in CR alone";
  }
  void namedSettingsFileMustBeReadable() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QFile::link(QStringLiteral("nowhere"), Dir.filePath(QStringLiteral("dangling"))));
    QCOMPARE(::mkfifo(QFile::encodeName(Dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
             0);
    QFile cr(Dir.filePath(QStringLiteral("cr.ini")));
    QVERIFY(cr.open(QIODevice::WriteOnly));
    cr.write("[Antena]\rPrumer smycky=60\r");
    cr.close();
    for (const QStringList& command :
         {QStringList{"calc", "7MHz", "--send"}, QStringList{"send", "1"},
          QStringList{"calibrate", "list"}}) {
      const TRun run = Run(command + QStringList{"--settings", name});
      QCOMPARE(run.Status, 2);
      QVERIFY2(run.Err.contains(reason), qPrintable(run.Err));
      QCOMPARE(run.Out, QString());
    }
  }

  // nastaveni.ini as a FIFO reads as no values, as in the window, and no command waits on it.
  void settingsFifoDoesNotHang() {
    QCOMPARE(::mkfifo(QFile::encodeName(SettingsFile()).constData(), 0600), 0);
    const TRun calc = Run({"calc", "7MHz"});
    QCOMPARE(calc.Status, 0);
    QVERIFY(calc.Out.contains(QStringLiteral("ControlByte: 85 (0x55)")));
    QCOMPARE(Run({"calibrate", "list"}).Status, 0);
    QCOMPARE(Run({"send", "1"}).Status, 3);  // COM2 is no device here
  }

  // Results that cannot be written are an error, whatever the command printed.
  void lostResultsAreAnError_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("calc") << QStringList{"calc", "7MHz"};
    QTest::newRow("json") << QStringList{"calc", "7MHz", "--json"};
    QTest::newRow("calibrate list") << QStringList{"calibrate", "list"};
    QTest::newRow("help") << QStringList{"--help"};
  }
  void lostResultsAreAnError() {
    QFETCH(QStringList, arguments);
    // Into a full device, and with standard output closed.
    for (const QString& redirect : {QStringLiteral(">/dev/full"), QStringLiteral(">&-")}) {
      QProcess process;
      process.setWorkingDirectory(Dir.path());
      process.start(QStringLiteral("/bin/sh"),
                    QStringList{"-c", "exec \"$0\" \"$@\" " + redirect, ZETL_PATH} + arguments);
      QVERIFY(process.waitForFinished(20000));
      QCOMPARE(process.exitCode(), 7);
      QVERIFY(process.readAllStandardError().contains("could not be written to standard output"));
    }
    QVERIFY(!QFile::exists(SettingsFile()));
  }

  // A retune line that cannot be written ends zetl follow with that status, not silently.
  void followEndsWhenALineIsLost() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    const QString device = Dir.filePath(QStringLiteral("sim"));
    TSimulatorProcess simulator(device);
    QVERIFY(simulator.Ready);
    WriteSettings("[Zarizeni]\r\nCOM2=" + device.toLocal8Bit() +
                  "\r\n[Sledovani]\r\nAdresa=127.0.0.1:" + QByteArray::number(rigctld.Port) +
                  "\r\n");
    QProcess follow;
    follow.setWorkingDirectory(Dir.path());
    follow.setStandardOutputFile(QStringLiteral("/dev/full"));
    follow.start(QStringLiteral(ZETL_PATH), {"follow"});
    QCOMPARE(simulator.NextByte(10000), 0x55);
    QVERIFY(follow.waitForFinished(10000));
    QCOMPARE(follow.exitCode(), 7);
    QVERIFY(follow.readAllStandardError().contains("could not be written to standard output"));
  }

  // Two points that contradict each other: the calculation sends the model's byte, and says so
  // each time. A third point that contradicts both is left out instead, and listed so.
  void calibrationSwitchedOnButUnusableIsSaid() {
    WriteSettings("[Kalibrace]\r\n7030000=88\r\n14100000=95\r\nPouzit=1\r\n");
    for (const QStringList& extra : {QStringList{}, QStringList{"--json"}}) {
      const TRun run = Run(QStringList{"calc", "7.1MHz"} + extra);
      QCOMPARE(run.Status, 0);
      QCOMPARE(run.Err, QStringLiteral(
                            "zetl: The calibration is switched on but not used, so the step comes "
                            "from the model: the points contradict each other: a higher step must "
                            "give a lower frequency.\n"));
    }
    WriteSettings("[Kalibrace]\r\n7030000=88\r\n14100000=15\r\n2110=3\r\nPouzit=1\r\n");
    QCOMPARE(Run({"calc", "7.1MHz"}).Err, QString());
    const TRun list = Run({"calibrate", "list"});
    QVERIFY2(list.Out.contains(
                 QRegularExpression("^2110 Hz  byte 3 .*  contradicts other points, left out$",
                                    QRegularExpression::MultilineOption)),
             qPrintable(list.Out));
    QVERIFY(list.Out.contains(QStringLiteral("in use: yes")));
  }

  void bytesReachTheDevice() {
    const QString link = Dir.filePath(QStringLiteral("zetl-sim"));
    TSimulatorProcess simulator(link);
    QVERIFY(simulator.Ready);
    WriteSettings("[Zarizeni]\r\nCOM2=" + link.toUtf8() + "\r\n");
    QCOMPARE(Run({"calc", "7MHz", "--send"}).Status, 0);
    QCOMPARE(simulator.NextByte(5000), 0x55);
    QCOMPARE(Run({"send", "0xa5"}).Status, 0);
    QCOMPARE(simulator.NextByte(5000), 0xA5);
    QCOMPARE(Run({"send", "7", "--settings", SettingsFile()}).Status, 0);
    QCOMPARE(simulator.NextByte(5000), 7);

    // zetl closes the port, putting back the settings it found, within microseconds of its
    // byte, before the simulator wakes: it shows the line zetl set when it saw it, and never
    // the settings put back.
    WriteSettings("[PORT]\r\nRychlost=19200\r\n[Zarizeni]\r\nCOM2=" + link.toUtf8() + "\r\n");
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(Run({"send", "0x21"}).Status, 0);
      const QStringList shown = simulator.LinesThrough(QStringLiteral("0x21 "));
      const QString line = shown.value(shown.size() - 1);
      QVERIFY2(line == QStringLiteral("0x21  in: 4 128 pF  switched: 132 pF  line: 19200 8N1, "
                                      "no flow control") ||
                   line.endsWith(QStringLiteral("line: unknown (the port closed before the byte "
                                                "was read)")),
               qPrintable(line));
    }
  }

  // A line served on the network takes the byte as a device does; its settings are the
  // server's, and a server that is gone is named as the cause.
  void networkLine() {
    QString device;
    {
      TSimulatorProcess simulator(QString(), {QStringLiteral("--tcp"), QStringLiteral("0")});
      QVERIFY(simulator.Ready);
      device = simulator.Link;
      WriteSettings("[Zarizeni]\r\nCOM2=" + device.toUtf8() + "\r\n");
      const TRun calc = Run({"calc", "7MHz", "--send", "--lang", "en"});
      QCOMPARE(calc.Status, 0);
      QCOMPARE(simulator.NextByte(5000), 0x55);
      QVERIFY2(calc.Out.endsWith(QStringLiteral("Line COM2 (") + device +
                                 QStringLiteral("): speed and framing are set by the server\n")),
               qPrintable(calc.Out));
      const QJsonObject line = Json({"calc", "7MHz"}).value("line").toObject();
      QCOMPARE(line.value("device").toString(), device);
      QVERIFY(line.value("network").toBool());
      QVERIFY(line.value("speed_bd").isNull());
      QCOMPARE(Run({"send", "0xa5"}).Status, 0);
      QCOMPARE(simulator.NextByte(5000), 0xA5);
    }
    const TRun refused = Run({"send", "0x55", "--lang", "en"});
    QCOMPARE(refused.Status, 3);
    QVERIFY2(refused.Err.contains(QStringLiteral("COM2 (") + device +
                                  QStringLiteral("): connection refused")),
             qPrintable(refused.Err));
    QVERIFY2(refused.Err.endsWith(QStringLiteral("zetl: Port COM2 is not available.\n")),
             qPrintable(refused.Err));
  }

  // Without a display the window is not tried: Qt would abort and dump core.
  void noDisplaySaysSo() {
    qunsetenv("WAYLAND_DISPLAY");
    const TRun run = Run({});
    QCOMPARE(run.Status, 8);
    QCOMPARE(run.Err, QStringLiteral("zetl: There is no display to open the window on; the "
                                     "commands (zetl --help) run without one.\n"));
  }

  // --lang, else [Rozhrani] Jazyk of the file the command reads, else Czech. Rows: the settings
  // file, the arguments, whether the lines are English, the warning on standard error.
  void languageOfTheLines_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("warning");
    const QByteArray storedEnglish = "[Rozhrani]\r\nJazyk=en\r\n";
    QTest::newRow("option") << QByteArray() << QStringList{"--lang", "en"} << true << "";
    QTest::newRow("stored") << storedEnglish << QStringList{} << true << "";
    QTest::newRow("stored in capitals")
        << QByteArray("[Rozhrani]\r\nJazyk=EN\r\n") << QStringList{} << true << "";
    QTest::newRow("option over stored")
        << storedEnglish << QStringList{"--lang", "cs"} << false << "";
    QTest::newRow("option over a stored value that is none")
        << QByteArray("[Rozhrani]\r\nJazyk=de\r\n") << QStringList{"--lang", "en"} << true << "";
    QTest::newRow("stored value that is none")
        << QByteArray("[Rozhrani]\r\nJazyk=English\r\n") << QStringList{} << false
        << "^zetl: Jazyk=English in \\[Rozhrani\\] of /.*/nastaveni.ini is no language \\(cs or "
           "en\\), so the texts stay Czech.\n$";
    // nastaveni.ini here says Czech; other.ini, which the command reads, says English.
    QTest::newRow("stored in the file --settings names")
        << QByteArray("[Rozhrani]\r\nJazyk=cs\r\n") << QStringList{"--settings", "other.ini"}
        << true << "";
  }
  void languageOfTheLines() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(bool, english);
    QFETCH(QString, warning);
    if (!settings.isNull()) WriteSettings(settings);
    WriteSettings("[Rozhrani]\r\nJazyk=en\r\n", QStringLiteral("other.ini"));
    const TRun run = Run(QStringList{"calc", "7MHz"} + arguments);
    QCOMPARE(run.Status, 0);
    if (warning.isEmpty())
      QCOMPARE(run.Err, QString());
    else
      QVERIFY2(QRegularExpression(warning).match(run.Err).hasMatch(), qPrintable(run.Err));
    if (english) {
      QVERIFY2(run.Out.startsWith(QStringLiteral("Frequency:                  7000000 Hz\n\n"
                                                 "Antenna parameters:\n")),
               qPrintable(run.Out));
      for (const char* line :
           {"\nMaterial:                   Copper\n",
            "\n     Capacitance:           3.43519676467213E-10  F\n\nControlByte: 85 (0x55)\n\n",
            "\nResonance: 7 036.14 kHz\nOffset: +36.14 kHz\n",
            "\nThe resonance lies outside the bandwidth.\n"})
        QVERIFY2(run.Out.contains(QLatin1String(line)), line);
      // Every word of the lines is English.
      QVERIFY(!run.Out.contains(QRegularExpression(QStringLiteral("[áčďéěíňóřšťúůýž]"),
                                                   QRegularExpression::CaseInsensitiveOption)));
    } else {
      const QString head = SevenMegahertzReport.join(u'\n') + "\nControlByte: 85 (0x55)\n\n";
      QCOMPARE(run.Out.left(head.size()), head);
    }
    // A program reads --json: its report stays as it was in either language.
    QStringList report;
    for (const QJsonValue line :
         Json(QStringList{"calc", "7MHz"} + arguments).value("report").toArray())
      report << line.toString();
    QCOMPARE(report, SevenMegahertzReport);
  }

  // The window takes --lang too, and refuses a value that is no language before it opens.
  void windowRefusesALanguageThatIsNone() {
    const TRun run = Run({"--lang", "klingon"}, QStringLiteral("C.UTF-8"), true);
    QCOMPARE(run.Status, 2);
    QCOMPARE(run.Err, QStringLiteral("zetl: 'klingon' is no language: --lang takes cs or en. See "
                                     "zetl --help.\n"));
  }

  void helpAndVersion() {
    const TRun help = Run({"--help"});
    QCOMPARE(help.Status, 0);
    for (const char* word : {"calc FREQUENCY", "send BYTE", "calibrate ACTION", "follow",
                             "--settings", "--send", "--json", "--power", "--rig", "--lang",
                             "--version", "7 the results could not be", "8 no display"})
      QVERIFY2(help.Out.contains(QLatin1String(word)), word);
    const TRun version = Run({"--version"});
    QCOMPARE(version.Status, 0);
    QVERIFY(QRegularExpression(QStringLiteral("^zetl \\d+\\.\\d+\\.\\d+\n$"))
                .match(version.Out)
                .hasMatch());
  }
};

QTEST_GUILESS_MAIN(TCommandLineTest)
#include "command_line_test.moc"
