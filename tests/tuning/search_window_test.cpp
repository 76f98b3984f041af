// The "Hledání rezonance" group of the Ladění window on the real window, following zetl-sim's
// receiver on a simulated loop: the search settles on the loop's truly best byte, draws its
// probes, stops on "Zastavit", reads the rig with following off too, learns while following,
// and, cut short by a move of the rig or by a closed window, leaves no probe's byte behind.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpSocket>
#include <QtTest>

#include "loop_follower.h"
#include "rig_socket.h"
#include "rigctld_process.h"
#include "search_plot.h"
#include "simulator_process.h"
#include "tab_pages.h"
#include "tuning_window.h"
#include "window_fixture.h"

namespace {

constexpr int IntervalMs = 50;
constexpr int SettleMs = 100;

// Sends one line of rigctld's protocol to the simulated rig, as another program would.
void TellRig(quint16 port, const QByteArray& line) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  QVERIFY(socket.waitForConnected(3000));
  socket.write(line + '\n');
  QVERIFY(socket.waitForBytesWritten(3000));
  QVERIFY(socket.waitForReadyRead(3000));
}

// The simulator's truly best byte from its line "rig N Hz: the best byte is B (0x..)...".
int BestByteOf(const QString& line) {
  const qsizetype at = line.indexOf(QStringLiteral("the best byte is "));
  return at < 0 ? -1 : line.mid(at + 17).section(u' ', 0, 0).toInt();
}

}  // namespace

class TSearchWindowTest : public TWindowTest {
  Q_OBJECT

  std::unique_ptr<TSimulatorProcess> Simulator;
  quint16 RigPort = 0;
  int BestByte = -1;

  QString DevicePath() const { return Directory->FilePath(QStringLiteral("sim")); }

  // The window following the simulated rig at 7.05 MHz on a loop a few steps off the model.
  void OpenFollowing(bool following = true) {
    RigPort = FreeLoopbackPort();
    Simulator = std::make_unique<TSimulatorProcess>(
        DevicePath(),
        QStringList{"--rig", QString::number(RigPort), "--seed", "3", "--inductance-error", "3",
                    "--fixed-capacitance", "7", "--meter-step", "1", "--agc-ms", "100",
                    "--frequency", "7050000"});
    QVERIFY(Simulator->Ready);
    for (const QString& line : Simulator->StartLines)
      if (BestByteOf(line) >= 0) BestByte = BestByteOf(line);
    QVERIFY(BestByte >= 0);
    WriteSettingsFile("[Zarizeni]\r\nCOM2=" + DevicePath().toLocal8Bit() +
                      "\r\n[Sledovani]\r\nZapnuto=" + (following ? "1" : "0") +
                      "\r\nAdresa=127.0.0.1:" + QByteArray::number(RigPort) +
                      "\r\nInterval=" + QByteArray::number(IntervalMs) +
                      "\r\nUstaleni=" + QByteArray::number(SettleMs) +
                      "\r\n[Hledani]\r\nUstaleni=150\r\nCteni=3\r\n");
    Window = OpenWindow();
    QVERIFY(Window->OpenTuningWindow() != nullptr);
    if (following) QTRY_VERIFY_WITH_TIMEOUT(Window->Loop.CalculatedHz() == 7050000, 10000);
  }

  QWidget& Group() { return *Find<QWidget>(*Window->TuningWindow(), "SearchGroup"); }
  QString Result() { return Find<QLabel>(Group(), "SearchResult")->text(); }
  void Click(const char* button) {
    QTest::mouseClick(Reveal(Find<QPushButton>(Group(), button)), Qt::LeftButton);
  }
  bool Searching() { return !Find<QPushButton>(Group(), "FindResonance")->isEnabled(); }
  int Progress() { return Find<QProgressBar>(Group(), "SearchProgress")->value(); }
  // Starts a search and returns once its second probe was read: the first is the predicted
  // byte itself, so the relays have left it by then.
  void SearchOffThePredictedByte() {
    Click("FindResonance");
    QTRY_VERIFY_WITH_TIMEOUT(Find<TSearchPlot>(Group(), "SearchPlot")->Probes().size() >= 2, 20000);
  }

 private slots:
  // The socket is linked into this program; zetl loads it from its module.
  void initTestCase() { zetl::UseLinkedRigSocket(&zetl_rig_socket); }
  void cleanup() {
    TWindowTest::cleanup();
    Simulator.reset();
  }

  void findsTheTrulyBestByteAndDrawsEachProbe() {
    OpenFollowing();
    Click("FindResonance");
    QVERIFY(Searching());
    QTRY_VERIFY_WITH_TIMEOUT(!Searching(), 60000);
    QVERIFY2(Result().startsWith(QStringLiteral("Rezonance nalezena: krok %1,").arg(BestByte)),
             qPrintable(Result()));
    QCOMPARE(Window->Loop.Parameters().ControlByte, BestByte);
    QVERIFY(!Window->Follower().Paused());
    const auto* plot = Find<TSearchPlot>(Group(), "SearchPlot");
    QVERIFY(plot->ShowsProbes());
    QVERIFY(plot->Probes().size() >= 7);  // the window at least, and the peak's re-read
    // The bank's ticks show the byte on the line.
    QCOMPARE(Ticks().count(u'x'), qPopulationCount(static_cast<quint32>(BestByte)));
    // The peak now says where its byte resonates: the readout, the plot and "Nejbližší" agree
    // with the search instead of the model.
    const QString readout = Find<QLabel>(*Window->TuningWindow(), "Readout")->text();
    QVERIFY2(readout.contains(QStringLiteral("Hodnoty podle rezonance nalezené hledáním")),
             qPrintable(readout));
    QVERIFY2(readout.contains(QStringLiteral("Nejbližší krok: %1 (7 050").arg(BestByte)),
             qPrintable(readout));
    QVERIFY2(readout.contains(QStringLiteral("Odchylka: 0 Hz")), qPrintable(readout));
    QVERIFY2(Find<QLabel>(*Window->TuningWindow(), "Warnings")->text().isEmpty(),
             qPrintable(Find<QLabel>(*Window->TuningWindow(), "Warnings")->text()));
    for (const TSearchPlot::TProbe& probe : plot->Probes())
      if (probe.Byte == BestByte) QCOMPARE(qRound64(probe.ResonanceHz), Q_INT64_C(7050000));
    QTest::mouseClick(Reveal(Find<QPushButton>(*Window->TuningWindow(), "Nearest")),
                      Qt::LeftButton);
    QCOMPARE(Window->Loop.Parameters().ControlByte, BestByte);
    // Every byte reached the line while the rig received. The window goes first: it holds
    // the port, and the marker needs it.
    Window.reset();
    const QStringList lines = Simulator->LinesThroughMarker();
    QVERIFY2(lines.size() >= 8, qPrintable(lines.join(u'\n')));
    for (const QString& line : lines)
      QVERIFY2(line.contains(QStringLiteral("ptt: off")), qPrintable(line));
  }

  void stopsOnZastavitWithTheRelaysAsTheyAre() {
    OpenFollowing();
    SearchOffThePredictedByte();
    Click("StopSearch");
    QVERIFY(!Searching());
    QCOMPARE(Result(), QStringLiteral("Hledání zastaveno, relé zůstala, jak jsou."));
    QVERIFY2(Progress() < 100, qPrintable(QString::number(Progress())));
  }

  // PTT mid-search: the status says the rig transmits at once, not "Hledám…" until receive,
  // and the bar shows the search cut short.
  void saysSoWhileTheRigTransmits() {
    OpenFollowing();
    SearchOffThePredictedByte();
    TellRig(RigPort, "T 1");
    QTRY_VERIFY_WITH_TIMEOUT(Result().startsWith(QStringLiteral("Transceiver vysílá")), 5000);
    TellRig(RigPort, "T 0");
    QTRY_VERIFY_WITH_TIMEOUT(!Searching(), 10000);
    QVERIFY2(!Result().startsWith(QStringLiteral("Hledám")), qPrintable(Result()));
    QVERIFY2(Progress() < 100, qPrintable(QString::number(Progress())));
  }

  // With following off, the search reads the rig at the stored address all the same, and
  // leaves following off.
  void searchesWithFollowingOff() {
    OpenFollowing(false);
    // Nothing calculated yet: the plot names no span (never "-0.0 až 0.0 kHz"), and says
    // what the readout says.
    const auto* plot = Find<TSearchPlot>(Group(), "SearchPlot");
    QCOMPARE(plot->FrequencyAxisText(), QString());
    QCOMPARE(plot->ValueAxisText(), QStringLiteral("ČSV 1 až 5"));
    Click("FindResonance");
    QVERIFY(Searching());
    QTRY_VERIFY_WITH_TIMEOUT(!Searching(), 60000);
    QVERIFY2(Result().startsWith(QStringLiteral("Rezonance nalezena: krok %1,").arg(BestByte)),
             qPrintable(Result()));
    QCOMPARE(Window->Loop.Parameters().ControlByte, BestByte);
    QVERIFY(!Window->Follower().Following());
    QVERIFY(!Find<QCheckBox>(*Window->TuningWindow(), "Follow")->isChecked());
    // The link ran for the search alone.
    QTRY_COMPARE(Window->Follower().Status().State, zetl::TRigLinkState::Disconnected);
  }

  // PTT on before the search: nothing moves, and the sentence claims no byte went back.
  void keyedAtTheStartSwitchesNothing() {
    OpenFollowing();
    TellRig(RigPort, "T 1");
    QTRY_COMPARE(Window->Follower().Status().Ptt, zetl::TPtt::On);
    const int before = Window->Loop.Parameters().ControlByte;
    Click("FindResonance");
    QTRY_VERIFY_WITH_TIMEOUT(!Searching(), 10000);
    QCOMPARE(Result(),
             QStringLiteral("Transceiver vysílá: hledání nezačalo, relé se nepřepínala."));
    QCOMPARE(Window->Loop.Parameters().ControlByte, before);
    TellRig(RigPort, "T 0");
  }

  // The rig moved mid-search: nothing is kept. Without following, the search puts the new
  // frequency's byte on the line; while following and learning, the follower retunes there
  // and the next search finds the peak at the new frequency.
  void aMoveMidSearchKeepsNothing_data() {
    QTest::addColumn<bool>("following");
    QTest::newRow("following off") << false;
    QTest::newRow("learning while following") << true;
  }
  void aMoveMidSearchKeepsNothing() {
    QFETCH(bool, following);
    OpenFollowing(following);
    Find<QCheckBox>(Group(), "LearnAfterRetune")->setChecked(following);
    SearchOffThePredictedByte();
    TellRig(RigPort, "F 7150000");
    const QString moved = QStringLiteral(
        "Transceiver se během hledání přeladil na 7150000 Hz: hledání zastaveno, nic se "
        "neukládá. ");
    QTRY_VERIFY_WITH_TIMEOUT(Result().startsWith(moved), 10000);
    const int there = Window->Loop.ByteFor(7150000).Byte;
    if (following) {
      QCOMPARE(Result(), moved + QStringLiteral("Sledování přeladí na nový kmitočet."));
      int best = -1;
      for (const QString& line : Simulator->LinesThrough(QStringLiteral("rig 7150000 Hz")))
        if (BestByteOf(line) >= 0) best = BestByteOf(line);
      QVERIFY(best >= 0);
      QTRY_VERIFY_WITH_TIMEOUT(Result().contains(QStringLiteral("Bod uložen do kalibrace.")),
                               60000);
      QCOMPARE(Window->Loop.Calibration().Points.size(), size_t{1});
      QCOMPARE(Window->Loop.Calibration().Points.front().FrequencyHz, Q_INT64_C(7150000));
      QCOMPARE(Window->Loop.Parameters().ControlByte, best);
    } else {
      QCOMPARE(Result(), moved + QStringLiteral("Na lince je krok %1 pro 7150000 Hz.").arg(there));
      QCOMPARE(Window->Loop.Parameters().ControlByte, there);
      QCOMPARE(Window->Loop.CalculatedHz(), std::optional<int64_t>(7150000));
      QVERIFY(Window->Loop.Calibration().Points.empty());
      QFile file(QStringLiteral("nastaveni.ini"));
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY2(!file.readAll().contains("[Nalezeno]"), "a peak was kept");
    }
  }

  // Closed mid-search, the Ladění window or the program puts the predicted byte back.
  void closingMidSearchPutsThePredictedByteBack_data() {
    QTest::addColumn<bool>("program");
    QTest::newRow("the Ladění window") << false;
    QTest::newRow("the program") << true;
  }
  void closingMidSearchPutsThePredictedByteBack() {
    QFETCH(bool, program);
    OpenFollowing(false);
    SearchOffThePredictedByte();
    const int predicted = Window->Loop.ByteFor(7050000).Byte;
    QVERIFY(Window->Loop.Parameters().ControlByte != predicted);
    if (program) {
      Window->close();
      QTRY_VERIFY_WITH_TIMEOUT(!Window->isVisible(), 10000);
    } else {
      Window->TuningWindow()->close();
      QTRY_VERIFY_WITH_TIMEOUT(!Searching(), 10000);
    }
    QCOMPARE(Window->Loop.Parameters().ControlByte, predicted);
    // The window goes first: it holds the port, and the marker needs it.
    Window.reset();
    const QStringList lines = Simulator->LinesThroughMarker();
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.at(lines.size() - 2).startsWith(QString::asprintf("0x%02X ", predicted)),
             qPrintable(lines.join(u'\n')));
  }

  // Stored values the search cannot use are named in the status from the start, and stay
  // under the group's other sentences; a settle time of 0 is one of them.
  void namesSearchSettingsItCannotUse() {
    WriteSettingsFile("[Hledani]\r\nUstaleni=0\r\nCteni=50ms\r\n");
    Window = OpenWindow();
    QVERIFY(Window->OpenTuningWindow() != nullptr);
    const QString settle = QStringLiteral(
        "Ustaleni=0 v [Hledani] není celé číslo od 1 do 10000, hledání proto "
        "použije 300.");
    const QString reads = QStringLiteral(
        "Cteni=50ms v [Hledani] není celé číslo od 1 do 20, hledání proto použije 3.");
    QCOMPARE(Result(), settle + u'\n' + reads);
    // No rigctld at the stored address.
    Window->Follower().SetSettings({false, {"127.0.0.1", FreeLoopbackPort()}, 50, 100});
    Click("FindResonance");
    QTRY_VERIFY_WITH_TIMEOUT(Result().startsWith(QStringLiteral("Transceiver nelze číst")), 10000);
    QVERIFY(!Searching());
    QVERIFY2(Result().endsWith(settle + u'\n' + reads), qPrintable(Result()));
  }

  // With the box ticked, each retune is followed by a search, and a clear peak is a point.
  void learnsWhileFollowing() {
    OpenFollowing();
    Find<QCheckBox>(Group(), "LearnAfterRetune")->setChecked(true);
    TellRig(RigPort, "F 7150000");
    int best = -1;
    for (const QString& line : Simulator->LinesThrough(QStringLiteral("rig 7150000 Hz")))
      if (BestByteOf(line) >= 0) best = BestByteOf(line);
    QVERIFY(best >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(Result().contains(QStringLiteral("Bod uložen do kalibrace.")), 60000);
    QFile file(QStringLiteral("nastaveni.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().contains("7150000=" + QByteArray::number(best)), qPrintable(Result()));
  }
};

QTEST_MAIN(TSearchWindowTest)
#include "search_window_test.moc"
