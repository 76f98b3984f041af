// zetl-sim --rig as a program: rigctld's protocol on a real loopback socket, the S-meter
// following the bytes the real zetl sends to its terminal, the PTT record, and hamlib's own
// rigctl as the client.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <memory>

#include "file_fixtures.h"
#include "rig_client.h"
#include "rigctld_process.h"
#include "simulator_process.h"
#include "zetl_process.h"

namespace {

// A simulated loop several steps off the model, its meter exact and quick.
QStringList RigOptions(quint16 port, QStringList more = {}) {
  // With no read noise the same byte gives the same number again, and the short AGC time keeps the
  // waits before a reading small. A test's own options go last; none of them repeats an option set
  // here.
  return QStringList{"--rig",
                     QString::number(port),
                     "--seed",
                     "3",
                     "--inductance-error",
                     "3",
                     "--fixed-capacitance",
                     "7",
                     "--step-tolerance",
                     "3",
                     "--read-noise",
                     "0",
                     "--agc-ms",
                     "100"} +
         more;
}

// Each test calls Start itself, because the simulator's options differ from test to test. SetUp
// has by then written the settings, so a byte goes from Send through zetl and Link to the
// simulator, while RigClient reaches the same simulator on Port.
class SimRig : public ::testing::Test {
 protected:
  void Start(const QStringList& more = {}) {
    Sim = std::make_unique<TSimulatorProcess>(Link, RigOptions(Port, more));
    ASSERT_TRUE(Sim->Ready) << Sim->StartLines.join('\n').toStdString();
  }
  // Sends a byte with the real zetl, through the settings' COM2 that names the terminal.
  void Send(int byte) {
    auto zetl =
        StartZetl(QString::fromStdString(Directory.Path()), {"send", QString::number(byte)});
    ASSERT_TRUE(zetl->waitForFinished(10000));
    ASSERT_EQ(zetl->exitCode(), 0) << zetl->readAllStandardError().toStdString();
  }
  // Declared first: Link takes its path from Directory, and members are destroyed in reverse
  // order, so Sim goes before the directory.
  zetl::testing::TempDirectory Directory;
  const QString Link = QString::fromStdString(Directory.File("sim"));
  const quint16 Port = FreeLoopbackPort();
  std::unique_ptr<TSimulatorProcess> Sim;

  void SetUp() override {
    zetl::testing::WriteBytes(Directory.File("nastaveni.ini"),
                              "[Zarizeni]\nCOM2=" + Link.toStdString() + "\n");
  }
};

TEST_F(SimRig, AnswersEachRequestAsRigctldDoesToSeveralClientsAtOnce) {
  Start();
  EXPECT_TRUE(Sim->StartLines.filter(QStringLiteral("loop: L ")).size() == 1)
      << Sim->StartLines.join('\n').toStdString();
  RigClient one(Port), two(Port);
  ASSERT_TRUE(one.Connected && two.Connected);
  // clang-format off
  const std::pair<QByteArray, QByteArray> exchanges[] = {
      {"\\chk_vfo", "0"},     {"f", "7000000"},         {"F 7100000", "RPRT 0"},
      {"\\get_freq", "7100000"}, {"t", "0"},            {"T 1", "RPRT 0"},
      {"t", "1"},               {"T 0", "RPRT 0"},        {"F abc", "RPRT -1"},
      {"T 7", "RPRT -1"},       {"l FOO", "RPRT -1"},     {"x", "RPRT -1"},
      // beyond what the loop can be modelled at: refused, the rig stays where it was
      {"F 10000000000", "RPRT -1"}, {"f", "7100000"}};
  // clang-format on
  for (const auto& [request, reply] : exchanges) {
    // The order of the requests matters: F 7100000 sets what \get_freq and the closing f report,
    // and T 1 turns the t reply from 0 to 1. The second client's question keeps one fixed reply,
    // so a mixed-up RPRT or frequency would show.
    EXPECT_EQ(one.Ask(request), reply) << request.toStdString();
    EXPECT_EQ(two.Ask("\\chk_vfo"), "0") << "after " << request.toStdString();
  }
  // Only the form is checked, since the value depends on the simulated loop. The anchors keep an
  // error such as RPRT -1 from passing for a number.
  static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
  EXPECT_TRUE(integer.match(QString::fromLatin1(two.Ask("l STRENGTH"))).hasMatch());
}

TEST_F(SimRig, AClientThatSendsNoLineEndIsDroppedAndTheOthersAreServed) {
  Start();
  RigClient flood(Port), other(Port);
  flood.Socket.write(QByteArray(64 << 10, 'A'));
  flood.Socket.waitForBytesWritten(5000);
  // The drop may already have been noticed during the write, and waitForDisconnected returns false
  // on a socket that is already unconnected, so the state is asked first.
  EXPECT_TRUE(flood.Socket.state() == QAbstractSocket::UnconnectedState ||
              flood.Socket.waitForDisconnected(5000));
  EXPECT_EQ(other.Ask("f"), "7000000");
}

TEST_F(SimRig, TheMeterFollowsTheByteOnTheLineAfterTheAgcTime) {
  Start({"--meter-step", "1"});
  RigClient rig(Port);
  ASSERT_EQ(rig.Ask("F 7100000"), "RPRT 0");
  const int best = TSimulatorProcess::BestByte(Sim->LinesThrough(QStringLiteral("rig 7100000 Hz")));
  // Keeps the lower neighbour, best - 3, at byte 1 or above.
  ASSERT_GT(best, 3);
  const auto readingAfter = [&](int byte) {
    Send(byte);
    QThread::msleep(300);  // three AGC times
    return rig.Ask("l STRENGTH").toInt();
  };
  const int peak = readingAfter(best);
  for (const int off : {best - 3, best + 3}) EXPECT_LT(readingAfter(off), peak - 6) << off;
  // Equality is fair because read noise is off; it also shows that the detuned bytes in between
  // leave no trace in the meter.
  EXPECT_EQ(readingAfter(best), peak);
}

TEST_F(SimRig, EachByteIsRecordedWithThePttOfItsArrival) {
  Start();
  RigClient rig(Port);
  // Ask returns with the reply, so the PTT has changed before zetl starts. The two sends use
  // different bytes so that the search for the second line cannot stop at the first.
  ASSERT_EQ(rig.Ask("T 1"), "RPRT 0");
  Send(0x4E);
  EXPECT_TRUE(
      Sim->LinesThrough(QStringLiteral("0x4E ")).last().endsWith(QStringLiteral("  ptt: on")));
  ASSERT_EQ(rig.Ask("T 0"), "RPRT 0");
  Send(0x4F);
  EXPECT_TRUE(
      Sim->LinesThrough(QStringLiteral("0x4F ")).last().endsWith(QStringLiteral("  ptt: off")));
}

TEST_F(SimRig, ARigWithoutMeterOrPttSaysItCannot) {
  Start({"--no-smeter", "--no-ptt"});
  RigClient rig(Port);
  // -11 sets a missing ability apart from the -1 of a bad request such as T 7.
  EXPECT_EQ(rig.Ask("l STRENGTH"), "RPRT -11");
  EXPECT_EQ(rig.Ask("t"), "RPRT -11");
  EXPECT_EQ(rig.Ask("T 1"), "RPRT -11");
  EXPECT_EQ(rig.Ask("f"), "7000000");
}

TEST_F(SimRig, HamlibsOwnRigctlTalksToIt) {
  Start({"--frequency", "14200000"});
  const QString rigctl = QStandardPaths::findExecutable(QStringLiteral("rigctl"));
  ASSERT_FALSE(rigctl.isEmpty()) << "rigctl is missing: install libhamlib-utils";
  const auto run = [&](const QStringList& commands) {
    QProcess process;
    // Model 2 is hamlib's network client for rigctld. Each call is a new process with its own
    // connection, so the frequency and PTT set by one call must be kept by the simulator for the
    // next.
    process.start(
        rigctl, QStringList{"-m", "2", "-r", QStringLiteral("127.0.0.1:%1").arg(Port)} + commands);
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromLatin1(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  };
  EXPECT_EQ(run({"f"}), QStringList{"14200000"});
  run({"F", "7050000", "T", "1"});
  const QStringList replies = run({"f", "t", "l", "STRENGTH"});
  ASSERT_EQ(replies.size(), 3) << replies.join('|').toStdString();
  EXPECT_EQ(replies[0], "7050000");
  EXPECT_EQ(replies[1], "1");
  bool number = false;
  // toInt gives 0 for text that is no number, which would pass this bound, so the flag is checked
  // as well.
  EXPECT_GE(replies[2].toInt(&number), -54);
  EXPECT_TRUE(number) << replies[2].toStdString();
}

// A slow CAT line: the meter's answer comes --answer-ms after the request.
TEST_F(SimRig, ASlowRigAnswersItsMeterLate) {
  Start({"--answer-ms", "150"});
  RigClient rig(Port);
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(rig.Ask("l STRENGTH").isEmpty());
  // A lower bound only, so a slow machine cannot fail it.
  EXPECT_GE(timer.elapsed(), 150);
  EXPECT_EQ(rig.Ask("f"), "7000000");
}

TEST(SimRigOptions, RefusedOptionsEndWithUsage) {
  // After the first, each set joins --rig to one bad value: a zero step, a fraction of a hertz,
  // text for a number or a negative time.
  const QStringList refused[] = {{"--seed", "4"},  // a loop's option without --rig
                                 {"--rig", "1", "--meter-step", "0"},
                                 {"--rig", "1", "--frequency", "7.5"},
                                 {"--rig", "1", "--step-tolerance", "x"},
                                 {"--rig", "1", "--answer-ms", "-5"},
                                 {"--rig", "1", "--band-noise", "loud"}};
  for (const QStringList& options : refused) {
    QProcess sim;
    sim.start(QStringLiteral(ZETL_SIM_PATH), options);
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 2) << options.join(' ').toStdString();
    EXPECT_TRUE(sim.readAllStandardError().startsWith("zetl-sim: "));
  }
}

}  // namespace
