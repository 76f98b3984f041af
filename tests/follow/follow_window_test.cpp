// The window following the transceiver: a real rigctld with the dummy rig, whose frequency
// and PTT the test sets as the operator's other programs would, and zetl-sim as the device;
// then servers of the test's own that misbehave, which must cost the window neither a byte
// on the line nor its message loop.
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "follow_fixture.h"
#include "loop_follower.h"
#include "rig_socket.h"
#include "rigctld_process.h"
#include "simulator_process.h"
#include "tuning_window.h"
#include "window_fixture.h"

namespace {

// The longest the message loop went without running a 10 ms timer.
class TStallWatch {
 public:
  TStallWatch() {
    QObject::connect(&Timer_, &QTimer::timeout,
                     [this] { Longest = std::max(Longest, Clock_.restart()); });
    Clock_.start();
    Timer_.start(10);
  }

  qint64 Longest = 0;

 private:
  QTimer Timer_;
  QElapsedTimer Clock_;
};

}  // namespace

class TFollowWindowTest : public TWindowTest {
  Q_OBJECT

  std::unique_ptr<TSimulatorProcess> Simulator;
  std::unique_ptr<TBoxRecorder> Boxes;  // following never shows one

  // The window with zetl-sim as its device, following the rigctld at port when enabled.
  void OpenFollowing(quint16 port, bool enabled = true) {
    const QString device = Directory->FilePath(QStringLiteral("sim"));
    Simulator = std::make_unique<TSimulatorProcess>(device);
    QVERIFY(Simulator->Ready);
    WriteSettingsFile(FollowSettings(device, port, enabled));
    Window = OpenWindow();
  }

  const zetl::TFollowStatus& Status() const { return Window->Follower().Status(); }

  // The next byte zetl-sim shows within timeoutMs while the window's message loop runs, or -1.
  int NextByte(int timeoutMs) {
    for (const QDeadlineTimer deadline(timeoutMs);; QTest::qWait(10)) {
      const int byte = Simulator->NextByte(0);
      if (byte >= 0 || deadline.hasExpired()) return byte;
    }
  }

  // Sets the rig to hz and waits until the window has seen it and had time to act on it.
  void MoveRig(TRigctldProcess& rigctld, qint64 hz) {
    QCOMPARE(rigctld.Ask("F " + QByteArray::number(hz)), QByteArray("RPRT 0"));
    QTRY_COMPARE(Status().FrequencyHz, std::optional<int64_t>(hz));
    QTest::qWait(ActedOnMs);
  }

  static QByteArray SettingsFileText() {
    QFile file(QStringLiteral("nastaveni.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QString FollowStatusText() {
    return Find<QLabel>(*Window->OpenTuningWindow(), "FollowStatus")->text();
  }

 private slots:
  // The socket is linked into this program; zetl loads it from its module.
  void initTestCase() { zetl::UseLinkedRigSocket(&zetl_rig_socket); }
  void init() {
    TWindowTest::init();
    Boxes = std::make_unique<TBoxRecorder>();
  }
  void cleanup() {
    const QStringList boxes = Boxes->Shown();
    TWindowTest::cleanup();
    Simulator.reset();
    Boxes.reset();
    QCOMPARE(boxes, QStringList());
  }

  void retunesToEachFrequencySetOnRigctld() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    OpenFollowing(rigctld.Port);
    // The dummy rig starts on 145 MHz, beyond the limits: the port stays shut.
    QTRY_VERIFY(Status().NoByte.has_value());
    QCOMPARE(Window->Loop.HeldPort(), nullptr);

    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), SevenMegahertzByte);
    // The Calculate command ran as the operator's would, on the entry it filled in.
    QCOMPARE(Find<QLineEdit>(*Window, "Edit1")->text(), QStringLiteral("7"));
    QCOMPARE(Find<QComboBox>(*Window, "ComboBox4")->currentText(), QStringLiteral("MHz"));
    QCOMPARE(Ticks(), QStringLiteral("x.x.x.x."));
    QVERIFY(!Status().NoByte);

    QCOMPARE(rigctld.Ask("F 14074000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), TwentyMetreByte);
    QCOMPARE(Find<QLineEdit>(*Window, "Edit1")->text(), QStringLiteral("14074"));
    QVERIFY(FollowStatusText().startsWith(QStringLiteral("sleduji transceiver\n")));
  }

  // A frequency without a byte switches nothing and says why, until the rig is back in range.
  void frequencyOutOfRangeSwitchesNothing() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    OpenFollowing(rigctld.Port);
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), SevenMegahertzByte);

    MoveRig(rigctld, 50000000);
    QCOMPARE(Simulator->NextByte(200), -1);
    QVERIFY(FollowStatusText().contains(QStringLiteral("Nepřeladěno: kmitočet je mimo meze.")));
    MoveRig(rigctld, 7010000);  // the byte on the line fits again
    QCOMPARE(Simulator->NextByte(200), -1);
    QTRY_VERIFY(!FollowStatusText().contains(QStringLiteral("Nepřeladěno")));
  }

  void transmittingHoldsTheRetuneUntilReceiving() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    OpenFollowing(rigctld.Port);
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), SevenMegahertzByte);

    QCOMPARE(rigctld.Ask("T 1"), QByteArray("RPRT 0"));
    MoveRig(rigctld, 14074000);
    QVERIFY(Status().WaitingForReceive);
    QVERIFY(FollowStatusText().contains(QStringLiteral("Vysílá se: přeladění počká na příjem.")));
    QCOMPARE(Simulator->NextByte(200), -1);

    QCOMPARE(rigctld.Ask("T 0"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), TwentyMetreByte);
    QVERIFY(!Status().WaitingForReceive);
  }

  // The relays stay as they are while the dial turns within one step: no Calculate runs and
  // the held port is neither closed nor opened again.
  void movesWithinOneByteReopenNoPort() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    OpenFollowing(rigctld.Port);
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), SevenMegahertzByte);
    const TSerial* held = Window->Loop.HeldPort();
    QVERIFY(held != nullptr);
    const std::optional<QDateTime> retunedAt = Status().LastRetuneAt;

    for (const qint64 hz : {7010000, 7020000}) {
      QCOMPARE(Window->Loop.ByteFor(hz).Byte, SevenMegahertzByte);
      MoveRig(rigctld, hz);
      QCOMPARE(Simulator->NextByte(200), -1);
      QCOMPARE(Window->Loop.HeldPort(), held);
      QCOMPARE(Status().LastRetuneAt, retunedAt);
      QCOMPARE(Find<QLineEdit>(*Window, "Edit1")->text(), QStringLiteral("7"));
    }
    // Still following: the next step's frequency retunes.
    QCOMPARE(rigctld.Ask("F 7100000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), SevenPointOneMegahertzByte);
  }

  void followsAgainAfterRigctldRestarts() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    OpenFollowing(rigctld.Port);
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), SevenMegahertzByte);

    rigctld.Kill();
    QTRY_COMPARE(Status().State, zetl::TRigLinkState::BackingOff);
    QCOMPARE(Status().Reason, zetl::TRigLinkReason::Closed);
    QVERIFY(FollowStatusText().startsWith(QStringLiteral("rigctld ukončil spojení")));
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    QCOMPARE(rigctld.Ask("F 14074000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(15000), TwentyMetreByte);
    QCOMPARE(Status().State, zetl::TRigLinkState::Polling);
  }

  // rigctld --vfo answers a get without its VFO with an error; following starts here as
  // zetl --rig starts it, over [Sledovani] switched off.
  void namesTheVfoWhenRigctldAsks() {
    TRigctldProcess rigctld({"--vfo"});
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    OpenFollowing(rigctld.Port, false);
    QVERIFY(!Window->Follower().Following());
    Window->FollowRig({"127.0.0.1", rigctld.Port});

    QCOMPARE(rigctld.Ask("F currVFO 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), SevenMegahertzByte);
  }

  // While another driver holds the bank, the rig's moves switch nothing; its byte goes out,
  // shows in the bank, and holds until the follower resumes on a frequency with another byte.
  void pausedFollowerLeavesTheBankToAnotherDriver() {
    TRigctldProcess rigctld;
    QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
    OpenFollowing(rigctld.Port);
    QCOMPARE(rigctld.Ask("F 7000000"), QByteArray("RPRT 0"));
    QCOMPARE(NextByte(5000), SevenMegahertzByte);

    Window->Follower().Pause();
    QVERIFY(Window->Loop.PutOnLine(TwentyMetreByte).Done());
    QCOMPARE(NextByte(5000), TwentyMetreByte);
    QCOMPARE(Ticks(), QStringLiteral("x.x.x..."));
    MoveRig(rigctld, 7100000);
    QCOMPARE(Simulator->NextByte(200), -1);

    Window->Follower().Resume();
    QCOMPARE(NextByte(5000), SevenPointOneMegahertzByte);
    QCOMPARE(Find<QLineEdit>(*Window, "Edit1")->text(), QStringLiteral("7100"));
  }

  // The section is read whole whatever Zapnuto says; switching and the address each write
  // their own key, so the operator's interval and settle time outlive a tick and a restart.
  void switchingKeepsTheStoredSection() {
    const QByteArray stored =
        "[Sledovani]\r\nZapnuto=0\r\nAdresa=127.0.0.1:57215\r\nInterval=100\r\nUstaleni=1000\r\n";
    WriteSettingsFile(stored);
    Window = OpenWindow();
    auto* address = Find<QLineEdit>(*Window->OpenTuningWindow(), "RigAddress");
    auto* follow = Find<QCheckBox>(*Window->OpenTuningWindow(), "Follow");
    QCOMPARE(address->text(), QStringLiteral("127.0.0.1:57215"));

    follow->click();
    const zetl::TFollowSettings operators{true, {"127.0.0.1", 57215}, 100, 1000};
    QCOMPARE(Window->Follower().Settings(), operators);
    follow->click();
    QVERIFY(!Window->Follower().Following());
    QCOMPARE(SettingsFileText(), QByteArray(stored));

    Window.reset();
    Window = OpenWindow();
    Find<QCheckBox>(*Window->OpenTuningWindow(), "Follow")->click();
    QCOMPARE(Window->Follower().Settings(), operators);
    QVERIFY(SettingsFileText().contains("Zapnuto=1\r\nAdresa=127.0.0.1:57215\r\nInterval=100\r\n"));

    // zetl --rig: another address, the stored timings.
    Window->FollowRig({"127.0.0.1", 57216});
    QCOMPARE(Window->Follower().Settings().IntervalMs, 100);
    QCOMPARE(Window->Follower().Settings().SettleMs, 1000);

    // An edited address is written alone.
    address = Find<QLineEdit>(*Window->OpenTuningWindow(), "RigAddress");
    address->setText(QStringLiteral("127.0.0.1:57217"));
    emit address->editingFinished();
    QCOMPARE(SettingsFileText(),
             QByteArray("[Sledovani]\r\nZapnuto=1\r\nAdresa=127.0.0.1:57217\r\nInterval=100\r\n"
                        "Ustaleni=1000\r\n"));
  }

  void misbehavingPeerCostsNoByteAndNoStall_data() { AddMisbehavingPeerRows(); }
  void misbehavingPeerCostsNoByteAndNoStall() {
    QFETCH(TPeer, peer);
    QFETCH(zetl::TRigLinkReason, reason);
    TFloodRecord flood;
    TFakeRigctld fake(PeerAnswer(peer, flood));
    OpenFollowing(fake.Port());

    QList<zetl::TRigLinkReason> breaks;  // from here on
    connect(&Window->Follower(), &zetl::TLoopFollower::StatusUpdated, this, [&] {
      if (Status().State == zetl::TRigLinkState::BackingOff) breaks << Status().Reason;
    });
    TStallWatch watch;
    // Dropped, tried again, and dropped again.
    QTRY_VERIFY_WITH_TIMEOUT(breaks.size() >= 2, 10000);
    // A wait for the peer would stall the loop for a whole reply time-out.
    QVERIFY2(watch.Longest < zetl::TRigLink::ReplyTimeoutMs / 2,
             qPrintable(QString::number(watch.Longest)));
    QCOMPARE(Simulator->NextByte(200), -1);
    QCOMPARE(breaks.count(reason), breaks.size());

    // The operator's own Calculate still goes out.
    QCOMPARE(Calculate(QStringLiteral("7")), QStringList());
    QCOMPARE(Simulator->NextByte(5000), SevenMegahertzByte);
  }
};

QTEST_MAIN(TFollowWindowTest)
#include "follow_window_test.moc"
