// "Změřit banku" in the Ladění window on the real window, following zetl-sim's simulated rig
// with the frequency limits around 40 m: the measurement sweeps the bytes there, lists each
// measured resonance in the calibration table as it comes, shows its progress and how it ended,
// and puts the rig's frequency and the byte back, run to its end or stopped on "Zastavit".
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
  int LineByte = -1;  // the follower's byte for RigHz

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
        "\r\nInterval=50\r\nUstaleni=100\r\n[Hledani]\r\nUstaleni=40\r\n"
        "[Meze frekvence]\r\nDolni kmitocet=6900000\r\nHorn\xED kmitocet=7300000\r\n");
    Window = OpenWindow();
    QVERIFY(Window->OpenTuningWindow() != nullptr);
    if (!following) return;
    QTRY_VERIFY_WITH_TIMEOUT(Window->Loop.SentByte().has_value(), 10000);
    LineByte = *Window->Loop.SentByte();
  }

  QWidget& Group() { return *Find<QWidget>(*Window->TuningWindow(), "MeasureGroup"); }
  QString Result() { return Find<QLabel>(Group(), "MeasureResult")->text(); }
  const TCalibrationPointsModel& Table() {
    return *static_cast<const TCalibrationPointsModel*>(
        Find<QTableView>(*Window->TuningWindow(), "CalibrationPoints")->model());
  }
  bool Measuring() { return !Find<QPushButton>(Group(), "MeasureBank")->isEnabled(); }
  void Click(const char* button) {
    QTest::mouseClick(Reveal(Find<QPushButton>(Group(), button)), Qt::LeftButton);
  }

  // The rig on its frequency again, and the follower's byte on the line.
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

  void measuresTheBytesWithinTheLimitsAndPutsBack() {
    Open(true);
    Click("MeasureBank");
    QVERIFY(Measuring());
    QVERIFY(Find<QPushButton>(Group(), "StopMeasure")->isEnabled());
    // Each measured resonance shows in the calibration table as it comes, the sweep still on.
    QTRY_VERIFY_WITH_TIMEOUT(Result().startsWith(QStringLiteral("Měřím banku: změřeno 1,")), 20000);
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
  }

  void stopsOnZastavitAndPutsBack() {
    Open(true);
    Click("MeasureBank");
    QTRY_VERIFY_WITH_TIMEOUT(Find<QProgressBar>(Group(), "MeasureProgress")->value() > 0, 20000);
    Click("StopMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(!Measuring(), 10000);
    QVERIFY2(Result().startsWith(QStringLiteral("Měření zastaveno; kmitočet a krok jsou zpět.")),
             qPrintable(Result()));
    QVERIFY(Find<QProgressBar>(Group(), "MeasureProgress")->value() < 100);
    CheckPutBack();
  }

  // Without following there is no rig to read: nothing starts.
  void asksToFollowFirst() {
    Open(false);
    Click("MeasureBank");
    QVERIFY(!Measuring());
    QCOMPARE(Result(), QStringLiteral("Zapněte sledování transceiveru: měření čte jeho kmitočet, "
                                      "PTT a S-metr."));
  }
};

QTEST_MAIN(TMeasureWindowTest)
#include "measure_window_test.moc"
