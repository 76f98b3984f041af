// "Změřit banku" in the Ladění window on the real window, on zetl-sim's simulated rig with the
// frequency limits around 40 m, following it or not: the measurement sweeps the bytes there,
// lists each measured resonance in the calibration table as it comes, shows its progress and
// how it ended, switches the calibration on, and puts the rig's frequency and the byte back, run
// to its end or stopped on "Zastavit"; while it runs, no other action reads the rig.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "calibration_points_model.h"
#include "loop_follower.h"
#include "rig_client.h"
#include "rig_socket.h"
#include "rigctld_process.h"
#include "simulator_process.h"
#include "tab_pages.h"
#include "tuning_window.h"
#include "window_fixture.h"

class TMeasureWindowTest : public TWindowTest {
  Q_OBJECT

  static constexpr qint64 RigHz = 7050000;
  std::unique_ptr<TSimulatorProcess> Simulator;
  quint16 RigPort = 0;
  int LineByte = -1;  // the byte for RigHz, which the measurement puts back

  void Open(bool following) {
    RigPort = FreeLoopbackPort();
    const QString device = Directory->FilePath(QStringLiteral("sim"));
    Simulator = std::make_unique<TSimulatorProcess>(
        device, QStringList{"--rig", QString::number(RigPort), "--inductance-error", "3",
                            "--agc-ms", "30", "--frequency", QString::number(RigHz)});
    QVERIFY(Simulator->Ready);
    WriteSettingsFile(
        "[Zarizeni]\r\nCOM2=" + device.toLocal8Bit() + "\r\n[Sledovani]\r\nZapnuto=" +
        (following ? "1" : "0") + "\r\nAdresa=127.0.0.1:" + QByteArray::number(RigPort) +
        // A long settle time: the follower, resumed, retunes by the calibration the measurement
        // switched on only well after the checks of what it put back.
        "\r\nInterval=50\r\nUstaleni=1000\r\n[Hledani]\r\nUstaleni=40\r\n"
        "[Meze frekvence]\r\nDolni kmitocet=6900000\r\nHorn\xED kmitocet=7300000\r\n");
    Window = OpenWindow();
    QVERIFY(Window->OpenTuningWindow() != nullptr);
    LineByte = Window->Loop.ByteFor(RigHz).Byte;
    if (following)
      QTRY_COMPARE_WITH_TIMEOUT(Window->Loop.SentByte(), std::optional(LineByte), 10000);
  }

  QWidget& Group() { return *Find<QWidget>(*Window->TuningWindow(), "MeasureGroup"); }
  QString Result() { return Find<QLabel>(Group(), "MeasureResult")->text(); }
  const TCalibrationPointsModel& Table() {
    return *static_cast<const TCalibrationPointsModel*>(
        Find<QTableView>(*Window->TuningWindow(), "CalibrationPoints")->model());
  }
  bool Measuring() { return Find<QPushButton>(Group(), "StopMeasure")->isEnabled(); }
  // Whether the search and the move may start, beside the measurement.
  bool OthersEnabled() {
    return Find<QPushButton>(*Window->TuningWindow(), "FindResonance")->isEnabled() ||
           Find<QPushButton>(*Window->TuningWindow(), "RigToResonance")->isEnabled();
  }
  void Click(const char* button) {
    QTest::mouseClick(Reveal(Find<QPushButton>(Group(), button)), Qt::LeftButton);
  }

  // The rig on its frequency again, and its byte on the line.
  void CheckPutBack() {
    RigClient rig(RigPort);
    QCOMPARE(rig.Ask("f"), QByteArray::number(RigHz));
    QCOMPARE(Window->Loop.SentByte(), std::optional<int32_t>(LineByte));
  }

 private slots:
  void initTestCase() { zetl::UseLinkedRigSocket(&zetl_rig_socket); }
  void cleanup() {
    TWindowTest::cleanup();
    Simulator.reset();
  }

  // Following or not, the rig is read at the stored address; following stays as it was.
  void measuresTheBytesWithinTheLimitsAndPutsBack_data() {
    QTest::addColumn<bool>("following");
    QTest::newRow("following") << true;
    QTest::newRow("following off") << false;
  }
  void measuresTheBytesWithinTheLimitsAndPutsBack() {
    QFETCH(bool, following);
    Open(following);
    Click("MeasureBank");
    QVERIFY(Measuring());
    QVERIFY(!Find<QPushButton>(Group(), "MeasureBank")->isEnabled());
    // Each measured resonance shows in the calibration table as it comes, the sweep still on.
    QTRY_VERIFY2_WITH_TIMEOUT(Result().startsWith(QStringLiteral("Měřím banku: změřeno 1,")),
                              qPrintable(Result()), 20000);
    QCOMPARE(Table().rowCount(), 1);
    QCOMPARE(Table().EntryAt(0).Measured, true);
    QVERIFY(Measuring());
    QTRY_VERIFY_WITH_TIMEOUT(!Measuring(), 60000);
    // Five bytes resonate between 6.9 and 7.3 MHz on this loop: too few to pin all eight steps.
    QVERIFY2(Result().startsWith(QStringLiteral("Zřetelných maxim je málo")), qPrintable(Result()));
    QVERIFY2(Result().contains(QRegularExpression(QStringLiteral("Změřeno [1-9]\\d*, vynecháno"))),
             qPrintable(Result()));
    QCOMPARE(Find<QProgressBar>(Group(), "MeasureProgress")->value(), 100);
    QCOMPARE(static_cast<size_t>(Table().rowCount()), Window->Loop.MeasuredResonances().size());
    QVERIFY(Result().contains(QStringLiteral("Změřeno %1,").arg(Table().rowCount())));
    CheckPutBack();
    // The stored resonances switch the calibration on, as zetl calibrate measure does, and the
    // check box shows it.
    QVERIFY2(Result().endsWith(QStringLiteral(" Kalibrace zapnuta.")), qPrintable(Result()));
    QVERIFY(Window->Loop.Calibration().InUse);
    QVERIFY(Find<QCheckBox>(*Window->TuningWindow(), "UseCalibration")->isChecked());
    QCOMPARE(Window->Follower().Following(), following);
    QVERIFY(!Window->Follower().Paused());
    // Without following the link ran for the measurement alone.
    if (!following)
      QTRY_COMPARE(Window->Follower().Status().State, zetl::TRigLinkState::Disconnected);
  }

  // From the press, through the wait for the rig, to the end, neither the search nor the move
  // can start.
  void stopsOnZastavitAndPutsBack() {
    Open(false);
    QVERIFY(OthersEnabled());
    Click("MeasureBank");
    QVERIFY(!OthersEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(Find<QProgressBar>(Group(), "MeasureProgress")->value() > 0, 20000);
    QVERIFY(!OthersEnabled());
    Click("StopMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(!Measuring(), 10000);
    QVERIFY(OthersEnabled());
    QVERIFY2(Result().startsWith(QStringLiteral("Měření zastaveno; kmitočet a krok jsou zpět.")),
             qPrintable(Result()));
    QVERIFY(Find<QProgressBar>(Group(), "MeasureProgress")->value() < 100);
    CheckPutBack();
  }

  // No rigctld at the stored address: the status says so, and nothing runs.
  void saysWhenTheRigCannotBeRead() {
    Open(false);
    Window->Follower().SetSettings({false, {"127.0.0.1", FreeLoopbackPort()}, 50, 100});
    Click("MeasureBank");
    QTRY_VERIFY_WITH_TIMEOUT(!Measuring(), 10000);
    QVERIFY2(Result().startsWith(QStringLiteral("Transceiver nelze číst (rigctld 127.0.0.1:")),
             qPrintable(Result()));
    QVERIFY(Find<QPushButton>(Group(), "MeasureBank")->isEnabled());
    QVERIFY(OthersEnabled());
    QVERIFY(Window->Loop.MeasuredResonances().empty());
    QTRY_COMPARE(Window->Follower().Status().State, zetl::TRigLinkState::Disconnected);
  }
};

QTEST_MAIN(TMeasureWindowTest)
#include "measure_window_test.moc"
