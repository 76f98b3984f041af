// "Transceiver na rezonanci" in the Ladění window on the real window, on zetl-sim's simulated
// rig, following it or not: the button reads the rig at the stored address, moves the VFO to
// the resonance of the byte on the line, and moves nothing while the rig transmits; it is
// disabled while a search runs.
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

  // The VFO goes where the byte on the line resonates, the follower's or the calculation's;
  // while following, the byte stays: its own resonance has no other byte. Without following
  // the link runs for the move alone.
  void movesTheVfoToTheResonanceOfTheByteOnTheLine_data() {
    QTest::addColumn<bool>("following");
    QTest::newRow("following") << true;
    QTest::newRow("following off") << false;
  }
  void movesTheVfoToTheResonanceOfTheByteOnTheLine() {
    QFETCH(bool, following);
    Open(false);
    QVERIFY(Button()->isEnabled());
    if (following)
      QTest::mouseClick(Reveal(Find<QCheckBox>(*Window->TuningWindow(), "Follow")), Qt::LeftButton);
    else
      QVERIFY(Calculate(QString::number(RigHz / 1000), QStringLiteral("kHz")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(Window->Loop.CalculatedHz() == RigHz, 10000);
    QVERIFY(Window->Loop.SentByte().has_value());
    const int byte = Window->Loop.Parameters().ControlByte;
    const qint64 resonance = std::llround(*Window->Loop.ResonancesAt(RigHz)(byte));
    QVERIFY(resonance != RigHz);

    Click();
    QVERIFY(!Button()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(Status().startsWith(QStringLiteral("Transceiver přeladěn")), 5000);
    RigClient rig(RigPort);
    const qint64 moved = rig.Ask("f").toLongLong();
    QVERIFY2(moved <= resonance && moved >= resonance - 2, qPrintable(QString::number(moved)));
    QVERIFY2(
        Status().endsWith(QStringLiteral(": rezonance kroku %1 podle modelu smyčky.").arg(byte)),
        qPrintable(Status()));
    QVERIFY(Button()->isEnabled());
    QCOMPARE(Window->Follower().Following(), following);
    if (!following) {
      QTRY_COMPARE(Window->Follower().Status().State, zetl::TRigLinkState::Disconnected);
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(Window->Follower().Status().FrequencyHz == moved, 5000);
    QTest::qWait(300);  // the follower's settle time, twice over
    QCOMPARE(Window->Loop.Parameters().ControlByte, byte);
  }

  // Keyed, the status says why, and the VFO stays; while a search runs, the button is disabled.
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
    QVERIFY(!Button()->isEnabled());
    QTest::mouseClick(Find<QPushButton>(*Window->TuningWindow(), "StopSearch"), Qt::LeftButton);
    QVERIFY(Button()->isEnabled());
    QCOMPARE(rig.Ask("f"), QByteArray::number(RigHz));
  }
};

QTEST_MAIN(TRigMoveWindowTest)
#include "rig_move_window_test.moc"
