// The control byte on its way to the tuning processor: the real window drives the real
// zetl-sim over a pseudo-terminal, and every byte is checked as the simulator reported it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "Serial.h"
#include "message_loop.h"
#include "report_memo.h"
#include "simulator_process.h"
#include "window_fixture.h"

namespace {

const QString FrequencyBox =
    QStringLiteral("Byla zadána špatně hodnota frekvence / Chyba zadávání");
const QString PortBox = QStringLiteral("Port COM2 není k dispozici. / Zetl");
const QString PortNotAvailable = QStringLiteral("Port COM2 není k dispozici");

const char* const ApplyButton = "Button2";
const char* const SetProcessorButton = "Button4";

// A byte as ReportsThrough gives it, with the line it arrived on.
QString Sent(int byte, int speed) {
  return QString::asprintf("0x%02X %d 8N1, no flow control", byte, speed);
}

}  // namespace

class TDeliveryWindowTest : public TWindowTest {
  Q_OBJECT

  std::unique_ptr<TSimulatorProcess> Simulator;

  QString DevicePath() const { return Directory->FilePath(QStringLiteral("sim")); }

  bool StartSimulator() {
    Simulator = std::make_unique<TSimulatorProcess>(DevicePath());
    return Simulator->Ready;
  }

  // The window as the program opens it, with COM2 on the simulator's terminal, whether or
  // not that is there yet.
  void OpenWindowOnCom2(const QByteArray& portKeys = {}, const QByteArray& moreDevices = {}) {
    WriteSettingsFile("[PORT]\n" + portKeys + "[Zarizeni]\nCOM2=" + DevicePath().toLocal8Bit() +
                      "\n" + moreDevices);
    Window = OpenWindow();
  }

  // What another program gets when it opens the device: the port's error, or "" when it
  // opens (it is closed again at once).
  QString OpenByAnotherProgram() const {
    try {
      TSerial port(2, 9600, DevicePath().toStdString());
      return {};
    } catch (const TSerialException& error) {
      return QString::fromUtf8(error.what());
    }
  }

  // The bytes shown from here on through `last`, each with the line it came on.
  QStringList ReportsThrough(int last) {
    QStringList reports;
    for (const QString& line : Simulator->LinesThrough(QString::asprintf("0x%02X ", last)))
      reports << line.section(u' ', 0, 0) + u' ' + line.section(QStringLiteral("  line: "), 1);
    return reports;
  }

  // Every byte the window sent, in order, as "0x55 0x2A": once the window is gone, the
  // simulator's marker goes out last on the freed device, and what was shown before it came
  // from the window (no case here switches in the whole bank, as the marker does).
  QString SentByTheWindow() {
    Window.reset();
    QStringList lines = Simulator->LinesThroughMarker();
    const QString marker = QString::asprintf("0x%02X ", TSimulatorProcess::MarkerByte);
    if (lines.isEmpty() || !lines.back().startsWith(marker))
      return QStringLiteral("(our own byte did not arrive) ") + lines.join(QStringLiteral(" | "));
    lines.removeLast();
    QStringList sent;
    for (const QString& line : lines) sent << line.section(u' ', 0, 0);
    return sent.join(u' ');
  }

 private slots:
  void cleanup() {
    Window.reset();
    Simulator.reset();
    TWindowTest::cleanup();
  }

  // Before any accepted calculation the control byte is 0, and a rejected entry sends it.
  void firstRejectedEntrySendsZero_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("above the upper limit") << "31";
    QTest::newRow("empty, as at start") << "";
  }
  void firstRejectedEntrySendsZero() {
    QFETCH(QString, entry);
    QVERIFY(StartSimulator());
    OpenWindowOnCom2();
    QCOMPARE(Calculate(entry), QStringList{FrequencyBox});
    QCOMPARE(Ticks(), QStringLiteral("........"));
    QCOMPARE(SentByTheWindow(), QStringLiteral("0x00"));
  }

  void rejectedEntryResendsTheLastByte_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("unit");
    QTest::newRow("above the upper limit") << "31"
                                           << "MHz";
    QTest::newRow("below the lower limit") << "29"
                                           << "Hz";
    QTest::newRow("not a number") << "7x"
                                  << "MHz";
  }
  void rejectedEntryResendsTheLastByte() {
    QFETCH(QString, entry);
    QFETCH(QString, unit);
    QVERIFY(StartSimulator());
    OpenWindowOnCom2();
    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(Calculate(entry, unit), QStringList{FrequencyBox});
    QCOMPARE(Ticks(), QStringLiteral("x.x.x.x."));
    QCOMPARE(SentByTheWindow(), QStringLiteral("0x55 0x55"));
  }

  // Any value but 1 turns automatic sending off; Calculate still takes the port.
  void noAutomaticSending_data() {
    QTest::addColumn<QByteArray>("portKeys");
    QTest::newRow("0") << QByteArray("Pamet=0\n");
    QTest::newRow("2") << QByteArray("Pamet=2\n");
  }
  void noAutomaticSending() {
    QFETCH(QByteArray, portKeys);
    QVERIFY(StartSimulator());
    OpenWindowOnCom2(portKeys);
    QVERIFY(!Find<QCheckBox>(*Window, "CheckBox10")->isChecked());
    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(OpenByAnotherProgram(), PortNotAvailable);
    QCOMPARE(Press(SetProcessorButton), QStringList());
    QCOMPARE(Calculate("10"), QStringList());
    QCOMPARE(SentByTheWindow(), QStringLiteral("0x55"));
  }

  // Each Calculate shows its results, then the port error, and the program goes on until
  // the device is there.
  void missingPort_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("portKeys");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QString>("firstReportLine");
    QTest::addColumn<QString>("sentOnceThere");
    const QString sevenMegahertz = QStringLiteral("Zadaná frekvence:           7000000 Hz");
    QTest::newRow("accepted") << "7" << QByteArray() << QStringList{PortBox} << "x.x.x.x."
                              << sevenMegahertz << "0x2A 0x2A";
    QTest::newRow("rejected: the frequency box first")
        << "31" << QByteArray() << QStringList{FrequencyBox, PortBox} << "........" << QString()
        << "0x2A 0x2A";
    QTest::newRow("no automatic sending") << "7" << QByteArray("Pamet=0\n") << QStringList{PortBox}
                                          << "x.x.x.x." << sevenMegahertz << "0x2A";
  }
  void missingPort() {
    QFETCH(QString, entry);
    QFETCH(QByteArray, portKeys);
    QFETCH(QStringList, boxes);
    QFETCH(QString, ticks);
    QFETCH(QString, firstReportLine);
    QFETCH(QString, sentOnceThere);
    OpenWindowOnCom2(portKeys);
    for (int press = 0; press < 2; ++press) {
      QCOMPARE(Calculate(entry), boxes);
      QCOMPARE(Ticks(), ticks);
      QCOMPARE(Find<TReportMemo>(*Window, "Memo1")->Line(0), firstReportLine);
      QVERIFY(Window->Loop.HeldPort() == nullptr);
      QVERIFY(Window->isVisible());
    }

    QVERIFY(StartSimulator());
    QCOMPARE(Calculate("10"), QStringList());
    QCOMPARE(Press(SetProcessorButton), QStringList());
    QCOMPARE(SentByTheWindow(), sentOnceThere);
  }

  // A text that is no whole number ends the command before the port step.
  void conversionErrorSendsNothing() {
    const QStringList conversionBox{"'3.5' is not a valid integer value. / Zetl"};
    QVERIFY(StartSimulator());
    OpenWindowOnCom2();
    QCOMPARE(Calculate("3.5"), conversionBox);
    QVERIFY(Window->Loop.HeldPort() == nullptr);
    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(Calculate("3.5"), conversionBox);
    QCOMPARE(OpenByAnotherProgram(), PortNotAvailable);  // still the 7 MHz press's port
    QCOMPARE(SentByTheWindow(), QStringLiteral("0x55"));
  }

  // With no port held, the guarded send reports the missing port and ends the program.
  void setProcessorWithoutPortEndsTheProgram_data() {
    QTest::addColumn<bool>("deviceThere");
    QTest::newRow("before any Calculate") << true;
    QTest::newRow("after a Calculate whose port did not open") << false;
  }
  void setProcessorWithoutPortEndsTheProgram() {
    QFETCH(bool, deviceThere);
    if (deviceThere) QVERIFY(StartSimulator());
    OpenWindowOnCom2();
    if (!deviceThere) QCOMPARE(Calculate("7"), QStringList{PortBox});

    TBoxRecorder recorder;
    const TRun run = RunInMessageLoop([this] {
      QTest::mouseClick(Find<QPushButton>(*Window, SetProcessorButton), Qt::LeftButton);
    });
    QCOMPARE(recorder.Shown(), QStringList{"Port COM2 není k dispozici / Chyba"});
    QCOMPARE(run, TRun::QuitRequested);
    QVERIFY(Window->isVisible());  // the end was asked for; no window closed
    if (deviceThere) QCOMPARE(SentByTheWindow(), QString());  // it opened no port itself
  }

  // The window keeps the port to itself from one Calculate to the next; Apply leaves it
  // alone, and a Calculate that cannot open the new port lets the old one go.
  void heldPortIsExclusiveUntilTheNextCalculate() {
    QVERIFY(StartSimulator());
    OpenWindowOnCom2({}, "COM3=" + Directory->FilePath("absent").toLocal8Bit() + "\n");
    QCOMPARE(OpenByAnotherProgram(), QString());
    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(ReportsThrough(0x55), QStringList{Sent(0x55, 9600)});
    QCOMPARE(OpenByAnotherProgram(), PortNotAvailable);

    Find<QLineEdit>(*Window, "Edit2")->setText("3");
    auto* speeds = Find<QComboBox>(*Window, "ComboBox3");
    speeds->setCurrentIndex(speeds->findText("19200"));
    QCOMPARE(Press(ApplyButton), QStringList());
    QCOMPARE(Press(SetProcessorButton), QStringList());
    QCOMPARE(ReportsThrough(0x55), QStringList{Sent(0x55, 9600)});
    QCOMPARE(OpenByAnotherProgram(), PortNotAvailable);

    QCOMPARE(Calculate("10"), QStringList{"Port COM3 není k dispozici. / Zetl"});
    QVERIFY(Window->Loop.HeldPort() == nullptr);
    QCOMPARE(OpenByAnotherProgram(), QString());
  }

  void destroyingTheWindowReleasesThePort_data() {
    QTest::addColumn<bool>("portHeld");
    QTest::newRow("port held") << true;
    QTest::newRow("no port held") << false;
  }
  void destroyingTheWindowReleasesThePort() {
    QFETCH(bool, portHeld);
    QVERIFY(StartSimulator());
    OpenWindowOnCom2();
    if (portHeld) QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(OpenByAnotherProgram(), portHeld ? PortNotAvailable : QString());
    TBoxRecorder recorder;
    Window.reset();
    QCOMPARE(recorder.Shown(), QStringList());
    QCOMPARE(OpenByAnotherProgram(), QString());
  }

  // The port runs at the stored speed, even one the selector does not list.
  void lineSpeedIsTheStoredOne_data() {
    QTest::addColumn<QByteArray>("portKeys");
    QTest::addColumn<QString>("shownSpeed");
    QTest::addColumn<int>("lineSpeed");
    QTest::newRow("none stored") << QByteArray() << "9600" << 9600;
    QTest::newRow("57600, not listed") << QByteArray("Rychlost=57600\n") << "9600" << 57600;
  }
  void lineSpeedIsTheStoredOne() {
    QFETCH(QByteArray, portKeys);
    QFETCH(QString, shownSpeed);
    QFETCH(int, lineSpeed);
    QVERIFY(StartSimulator());
    OpenWindowOnCom2(portKeys);
    QCOMPARE(Find<QComboBox>(*Window, "ComboBox3")->currentText(), shownSpeed);
    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(ReportsThrough(0x55), QStringList{Sent(0x55, lineSpeed)});
  }

  // A device that goes away under the held port costs the byte, and the line's error is
  // shown in the "Chyba" box; the program goes on.
  void lostDeviceIsReported() {
    QVERIFY(StartSimulator());
    OpenWindowOnCom2();
    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(ReportsThrough(0x55), QStringList{Sent(0x55, 9600)});
    Simulator.reset();
    QCOMPARE(Press(SetProcessorButton), QStringList{"Zápis na port COM2 selhal / Chyba"});
    QCOMPARE(Calculate("10"), QStringList{PortBox});
    QCOMPARE(Ticks(), QStringLiteral(".x.x.x.."));  // 8, 32 and 128 pF
  }
};

QTEST_MAIN(TDeliveryWindowTest)
#include "delivery_window_test.moc"
