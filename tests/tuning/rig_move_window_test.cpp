// "Transceiver na rezonanci" in the Ladění window on the real window, following zetl-sim's
// simulated rig: the button waits for the rig link, moves the VFO to the resonance of the byte
// the follower put on the line, and moves nothing while the rig transmits or a search runs.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <cmath>

#include "loop_follower.h"
#include "rig_client.h"
#include "rig_socket.h"
#include "rigctld_process.h"
#include "simulator_process.h"
#include "tab_pages.h"
#include "tuning_window.h"
#include "window_fixture.h"

class TRigMoveWindowTest : public TWindowTest {
  Q_OBJECT

  static constexpr qint64 RigHz = 7050000;
  std::unique_ptr<TSimulatorProcess> Simulator;
  quint16 RigPort = 0;

  // The window with its Ladění window open, following the simulated rig or not yet.
  void Open(bool following) {
    RigPort = FreeLoopbackPort();
    const QString device = Directory->FilePath(QStringLiteral("sim"));
    Simulator = std::make_unique<TSimulatorProcess>(
        device, QStringList{"--rig", QString::number(RigPort), "--inductance-error", "3",
                            "--frequency", QString::number(RigHz)});
    QVERIFY(Simulator->Ready);
    WriteSettingsFile("[Zarizeni]\r\nCOM2=" + device.toLocal8Bit() +
                      "\r\n[Sledovani]\r\nZapnuto=" + (following ? "1" : "0") +
                      "\r\nAdresa=127.0.0.1:" + QByteArray::number(RigPort) +
                      "\r\nInterval=50\r\nUstaleni=100\r\n");
    Window = OpenWindow();
    QVERIFY(Window->OpenTuningWindow() != nullptr);
    if (following) QTRY_VERIFY_WITH_TIMEOUT(Window->Loop.SentByte().has_value(), 10000);
  }

  QPushButton* Button() { return Find<QPushButton>(*Window->TuningWindow(), "RigToResonance"); }
  QString Status() { return Find<QLabel>(*Window->TuningWindow(), "RigMoveStatus")->text(); }
  void Click() { QTest::mouseClick(Reveal(Button()), Qt::LeftButton); }

 private slots:
  void initTestCase() { zetl::UseLinkedRigSocket(&zetl_rig_socket); }
  void cleanup() {
    TWindowTest::cleanup();
    Simulator.reset();
  }

  // Off until following links the rig; then the VFO goes where the followed byte resonates,
  // and the byte stays: its own resonance has no other byte.
  void movesTheVfoToTheResonanceOfTheByteOnTheLine() {
    Open(false);
    QVERIFY(!Button()->isEnabled());
    QTest::mouseClick(Reveal(Find<QCheckBox>(*Window->TuningWindow(), "Follow")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Button()->isEnabled(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(Window->Loop.CalculatedHz() == RigHz, 10000);
    const int byte = Window->Loop.Parameters().ControlByte;
    const qint64 resonance = std::llround(*Window->Loop.ResonancesAt(RigHz)(byte));
    QVERIFY(resonance != RigHz);

    Click();
    QTRY_VERIFY_WITH_TIMEOUT(Status().startsWith(QStringLiteral("Transceiver přeladěn")), 5000);
    RigClient rig(RigPort);
    const qint64 moved = rig.Ask("f").toLongLong();
    QVERIFY2(moved <= resonance && moved >= resonance - 2, qPrintable(QString::number(moved)));
    QVERIFY2(
        Status().endsWith(QStringLiteral(": rezonance kroku %1 podle modelu smyčky.").arg(byte)),
        qPrintable(Status()));
    QTRY_VERIFY_WITH_TIMEOUT(Window->Follower().Status().FrequencyHz == moved, 5000);
    QTest::qWait(300);  // the follower's settle time, twice over
    QCOMPARE(Window->Loop.Parameters().ControlByte, byte);
    QVERIFY(Button()->isEnabled());
  }

  // Keyed, or with a search running, the status says why, and the VFO stays.
  void movesNothingWhileTheRigTransmitsOrASearchRuns() {
    Open(true);
    QTRY_VERIFY_WITH_TIMEOUT(Button()->isEnabled(), 10000);
    RigClient rig(RigPort);
    QCOMPARE(rig.Ask("T 1"), QByteArray("RPRT 0"));
    Click();
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("Transceiver vysílá: kmitočet nezměněn."),
                              5000);
    QCOMPARE(rig.Ask("f"), QByteArray::number(RigHz));
    QVERIFY(Button()->isEnabled());

    QCOMPARE(rig.Ask("T 0"), QByteArray("RPRT 0"));
    QTest::mouseClick(Reveal(Find<QPushButton>(*Window->TuningWindow(), "FindResonance")),
                      Qt::LeftButton);
    QVERIFY(Find<QPushButton>(*Window->TuningWindow(), "StopSearch")->isEnabled());
    Click();
    QCOMPARE(Status(), QStringLiteral("Hledání rezonance běží: transceiver zůstává, kde je."));
    QTest::mouseClick(Find<QPushButton>(*Window->TuningWindow(), "StopSearch"), Qt::LeftButton);
    QCOMPARE(rig.Ask("f"), QByteArray::number(RigHz));
  }
};

QTEST_MAIN(TRigMoveWindowTest)
#include "rig_move_window_test.moc"
