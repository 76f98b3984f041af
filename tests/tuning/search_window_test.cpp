// The "Hledání rezonance" group of the Ladění window on the real window, following zetl-sim's
// receiver on a simulated loop: the search settles on the loop's truly best byte, draws its
// probes, stops on "Zastavit", refuses without following, and learns while following.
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
    Click("FindResonance");
    QTRY_VERIFY_WITH_TIMEOUT(!Find<TSearchPlot>(Group(), "SearchPlot")->Probes().empty(), 20000);
    Click("StopSearch");
    QVERIFY(!Searching());
    QCOMPARE(Result(), QStringLiteral("Hledání zastaveno, relé zůstala, jak jsou."));
    QVERIFY2(Progress() < 100, qPrintable(QString::number(Progress())));
  }

  // PTT mid-search: the status says the rig transmits at once, not "Hledám…" until receive,
  // and the bar shows the search cut short.
  void saysSoWhileTheRigTransmits() {
    OpenFollowing();
    Click("FindResonance");
    QTRY_VERIFY_WITH_TIMEOUT(!Find<TSearchPlot>(Group(), "SearchPlot")->Probes().empty(), 20000);
    TellRig(RigPort, "T 1");
    QTRY_VERIFY_WITH_TIMEOUT(Result().startsWith(QStringLiteral("Transceiver vysílá")), 5000);
    TellRig(RigPort, "T 0");
    QTRY_VERIFY_WITH_TIMEOUT(!Searching(), 10000);
    QVERIFY2(!Result().startsWith(QStringLiteral("Hledám")), qPrintable(Result()));
    QVERIFY2(Progress() < 100, qPrintable(QString::number(Progress())));
  }

  void refusesWithoutFollowing() {
    OpenFollowing(false);
    Click("FindResonance");
    QVERIFY(!Searching());
    QVERIFY2(Result().startsWith(QStringLiteral("Zapněte sledování transceiveru")),
             qPrintable(Result()));
    // Nothing calculated yet: the plot names no span (never "-0.0 až 0.0 kHz"), and says
    // what the readout says.
    const auto* plot = Find<TSearchPlot>(Group(), "SearchPlot");
    QCOMPARE(plot->FrequencyAxisText(), QString());
    QCOMPARE(plot->ValueAxisText(), QStringLiteral("ČSV 1 až 5"));
    // Ticking Sledovat answers the prompt.
    QTest::mouseClick(Reveal(Find<QCheckBox>(*Window->TuningWindow(), "Follow")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Result(), QString(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(plot->FrequencyAxisText().endsWith(QStringLiteral(" kHz")), 10000);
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
    Click("FindResonance");
    QVERIFY2(Result().startsWith(QStringLiteral("Zapněte sledování transceiveru")),
             qPrintable(Result()));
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
