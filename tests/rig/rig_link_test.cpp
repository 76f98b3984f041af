// The link against a real rigctld (the dummy rig, started by the test on a free loopback
// port) and against small servers of the test's own that misbehave.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <vector>

#include "fake_rigctld.h"
#include "rig_link.h"
#include "rig_reply.h"
#include "rig_socket.h"
#include "rigctld_process.h"

using namespace zetl;

// Lets the reason travel through QVariant, which addColumn and QFETCH use for the table of broken
// replies. The macro specialises a Qt template, so it must stay outside every namespace.
Q_DECLARE_METATYPE(zetl::TRigLinkReason)

namespace {

// Short, so that a test sees many polls within its time limit.
constexpr int PollIntervalMs = 50;

TRigAddress Loopback(quint16 port) { return {"127.0.0.1", port}; }

// A loopback listener that never accepts, its queue filled: the kernel ignores further
// connection requests, as a host that is down would.
class TDeadListener {
 public:
  // Port and Full keep their defaults when a socket call fails, and the test that uses the
  // listener then skips itself.
  TDeadListener() : Socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the address asks the kernel for a free port; getsockname reads back which one it
    // chose, so it has to come after bind.
    if (::bind(Socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(Socket_, 0) != 0 ||
        ::getsockname(Socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    Port = ntohs(address.sin_port);
    // Even a backlog of 0 may let a connection or so complete. Clients are added until one fails
    // to connect within 300 ms: if the first gets in and the second does not, Full is set after
    // two. Four tries bound the wait to about 1.2 s.
    for (int attempt = 0; attempt < 4 && !Full; ++attempt) {
      auto filler = std::make_unique<QTcpSocket>();
      filler->connectToHost(QHostAddress::LocalHost, Port);
      Full = !filler->waitForConnected(300);
      // Kept as a member so that the connections stay open while the test runs.
      Fillers_.push_back(std::move(filler));
    }
  }
  ~TDeadListener() { ::close(Socket_); }

  quint16 Port = 0;
  bool Full = false;

 private:
  int Socket_;
  std::vector<std::unique_ptr<QTcpSocket>> Fillers_;
};

// One state change, with the retry pause the link gave at that moment and the time since the
// recorder was made.
struct TChange {
  TRigLinkState State;
  TRigLinkReason Reason;
  int RetryPauseMs;
  qint64 AtMs;
};

// Everything the link reports, with when.
class TRecorder {
 public:
  // Make the recorder before calling Start on the link, or the first changes are missed and the
  // times no longer count from the start.
  explicit TRecorder(TRigLink& link) {
    Clock_.start();
    QObject::connect(&link, &TRigLink::Polled, &link,
                     [this](const TRigPoll& poll) { Polls.push_back(poll); });
    // The signal does not carry the pause, so it is read from the link inside the handler. Sender
    // and context are the same object, so the handler runs directly during the signal, before the
    // link can move on.
    QObject::connect(&link, &TRigLink::StateChanged, &link,
                     [this, &link](TRigLinkState state, TRigLinkReason reason, const QString&) {
                       Changes.push_back({state, reason, link.RetryPauseMs(), Clock_.elapsed()});
                     });
  }

  // Gives nullopt both before the first poll and when the latest poll had no frequency.
  std::optional<int64_t> LastFrequency() const {
    return Polls.empty() ? std::nullopt : Polls.back().FrequencyHz;
  }
  TPtt LastPtt() const { return Polls.empty() ? TPtt::Unknown : Polls.back().Ptt; }
  std::vector<TRigLinkState> States() const {
    std::vector<TRigLinkState> states;
    for (const TChange& change : Changes) states.push_back(change.State);
    return states;
  }
  // The changes into state, in order.
  std::vector<TChange> Into(TRigLinkState state) const {
    // Keeping the order lets a caller pair the entries of two states by index, attempt by attempt.
    std::vector<TChange> into;
    for (const TChange& change : Changes)
      if (change.State == state) into.push_back(change);
    return into;
  }

  std::vector<TRigPoll> Polls;
  std::vector<TChange> Changes;

 private:
  QElapsedTimer Clock_;
};

}  // namespace

class TRigLinkTest : public QObject {
  Q_OBJECT

 private slots:
  // The socket is linked into this program; zetl loads it from its module.
  void initTestCase() { zetl::UseLinkedRigSocket(&zetl_rig_socket); }
  void FollowsFrequencyAndPttOfRealRigctld();
  void NamesTheVfoWhenRigctldAsks();
  void AskedGetsQueueBehindThePoll();
  void FollowsAgainAfterRigctldRestarts();
  void ReportsWhatTheRigCannotSay();
  void BreaksOnEveryBrokenReply_data();
  void BreaksOnEveryBrokenReply();
  void SilentPeerTimesOutAndTheRetryPauseGrows();
  void ConnectionThatNeverCompletesTimesOut();
  void FloodWithoutLineEndIsCutOff();
};

void TRigLinkTest::FollowsFrequencyAndPttOfRealRigctld() {
  TRigctldProcess rigctld;
  QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
  TRigLink link;
  TRecorder recorder(link);
  link.Start(Loopback(rigctld.Port), PollIntervalMs);

  QCOMPARE(rigctld.Ask("F 7074000"), QByteArray("RPRT 0"));
  // The QTRY macros run the event loop while they wait, and the link needs that to connect and
  // poll. Earlier polls may still carry the rig's previous frequency, so the test waits for the
  // value instead of checking the first poll.
  QTRY_COMPARE_WITH_TIMEOUT(recorder.LastFrequency(), std::optional<int64_t>(7074000), 5000);
  QCOMPARE(recorder.LastPtt(), TPtt::Off);
  QVERIFY(!link.VfoMode());

  QCOMPARE(rigctld.Ask("T 1"), QByteArray("RPRT 0"));
  QTRY_COMPARE_WITH_TIMEOUT(recorder.LastPtt(), TPtt::On, 3000);
  QCOMPARE(rigctld.Ask("T 0"), QByteArray("RPRT 0"));
  QTRY_COMPARE_WITH_TIMEOUT(recorder.LastPtt(), TPtt::Off, 3000);

  // Many polls, one announcement of each state.
  QTRY_VERIFY_WITH_TIMEOUT(recorder.Polls.size() >= 10, 3000);
  // The exact list also proves that the link never broke: a reconnection would add BackingOff and
  // a second Connecting.
  QCOMPARE(recorder.States(), (std::vector{TRigLinkState::Connecting, TRigLinkState::CheckingVfo,
                                           TRigLinkState::Polling}));
  // Stop reports a change of its own, so it comes after the comparison of the states.
  link.Stop();
  QCOMPARE(link.State(), TRigLinkState::Disconnected);
  QCOMPARE(recorder.Changes.back().Reason, TRigLinkReason::Stopped);
}

// rigctld --vfo waits for a VFO before every get: polls only come through when each
// request names it.
void TRigLinkTest::NamesTheVfoWhenRigctldAsks() {
  TRigctldProcess rigctld({"--vfo"});
  QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
  TRigLink link;
  TRecorder recorder(link);
  link.Start({"localhost", rigctld.Port}, PollIntervalMs);

  // With --vfo the set commands need the VFO as well, hence currVFO before the value.
  QCOMPARE(rigctld.Ask("F currVFO 14074000"), QByteArray("RPRT 0"));
  QCOMPARE(rigctld.Ask("T currVFO 1"), QByteArray("RPRT 0"));
  QTRY_COMPARE_WITH_TIMEOUT(recorder.LastFrequency(), std::optional<int64_t>(14074000), 5000);
  QTRY_COMPARE_WITH_TIMEOUT(recorder.LastPtt(), TPtt::On, 3000);
  QVERIFY(link.VfoMode());
  QCOMPARE(link.State(), TRigLinkState::Polling);
  QVERIFY(recorder.Into(TRigLinkState::BackingOff).empty());
}

// Another reader (the search) asks its own gets on the same connection: each is answered in
// turn, in VFO mode with its VFO, while the polls go on; nothing is asked before polling.
void TRigLinkTest::AskedGetsQueueBehindThePoll() {
  TRigctldProcess rigctld({"--vfo"});
  QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
  TRigLink link;
  TRecorder recorder(link);
  // Before Start there is no connection to ask on, so Ask must refuse by returning false.
  QVERIFY(!link.Ask("l STRENGTH", [](std::string_view) { return true; }));
  link.Start(Loopback(rigctld.Port), PollIntervalMs);
  QTRY_COMPARE_WITH_TIMEOUT(link.State(), TRigLinkState::Polling, 5000);

  std::vector<QByteArray> answers;
  // Makes a handler that records the line under its tag and returns whether it is a strength
  // value. The tag is captured by copy because the parameter is gone once take returns; answers is
  // shared by reference.
  const auto take = [&](const QByteArray& tag) {
    return [&answers, tag](std::string_view line) {
      answers.push_back(tag + ' ' + QByteArray(line.data(), static_cast<qsizetype>(line.size())));
      return ParseStrengthReply(line).Kind == TReplyKind::Value;
    };
  };
  // Both requests are made without running the event loop in between, so the second has to queue
  // behind the first. Five rounds of two give the ten answers awaited below.
  for (int round = 0; round < 5; ++round) {
    QVERIFY(link.Ask("l STRENGTH", take("first")));
    QVERIFY(link.Ask("l STRENGTH", take("second")));
    QTest::qWait(PollIntervalMs);
  }
  QTRY_COMPARE_WITH_TIMEOUT(answers.size(), size_t{10}, 3000);
  // Answers come in the order asked: even indices hold the first request of a round, odd ones the
  // second.
  for (size_t i = 0; i < answers.size(); ++i)
    QVERIFY2(answers[i].startsWith(i % 2 == 0 ? "first " : "second "), answers[i].constData());
  // Counted after the last answer, so the three further polls awaited show that asking did not
  // stop the polling.
  const size_t polls = recorder.Polls.size();
  QTRY_VERIFY_WITH_TIMEOUT(recorder.Polls.size() > polls + 2, 3000);
  QVERIFY(recorder.Into(TRigLinkState::BackingOff).empty());
}

void TRigLinkTest::FollowsAgainAfterRigctldRestarts() {
  TRigctldProcess rigctld;
  QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
  TRigLink link;
  TRecorder recorder(link);
  link.Start(Loopback(rigctld.Port), PollIntervalMs);
  QCOMPARE(rigctld.Ask("F 7074000"), QByteArray("RPRT 0"));
  QTRY_COMPARE_WITH_TIMEOUT(recorder.LastFrequency(), std::optional<int64_t>(7074000), 5000);

  // The link is not told about the restart. It keeps the address given to Start, so rigctld has to
  // come back on the same port.
  rigctld.Kill();
  QTRY_COMPARE_WITH_TIMEOUT(link.State(), TRigLinkState::BackingOff, 3000);
  QVERIFY2(rigctld.Start(), qPrintable(rigctld.Failure));
  QCOMPARE(rigctld.Ask("F 3573000"), QByteArray("RPRT 0"));
  // The last recorded poll still says 7074000, so only a different frequency proves a new poll.
  // The long limit leaves room for several retry pauses.
  QTRY_COMPARE_WITH_TIMEOUT(recorder.LastFrequency(), std::optional<int64_t>(3573000), 15000);
  QCOMPARE(link.State(), TRigLinkState::Polling);
}

// Errors that are valid replies keep the link: the poll says what the rig could not.
void TRigLinkTest::ReportsWhatTheRigCannotSay() {
  TFakeRigctld peer(Replies("RPRT -1\n", "RPRT -5\n", "RPRT -11\n"));
  TRigLink link;
  TRecorder recorder(link);
  link.Start(Loopback(peer.Port()), PollIntervalMs);
  QTRY_VERIFY_WITH_TIMEOUT(recorder.Polls.size() >= 3, 5000);
  // The replies stand in the order VFO check, frequency, PTT. The -5 is kept as the frequency's
  // error, while -11 for PTT becomes Unsupported.
  QCOMPARE(recorder.Polls.front(), (TRigPoll{std::nullopt, -5, TPtt::Unsupported}));
  QVERIFY(!link.VfoMode());  // a server without \chk_vfo has no VFO mode
  QCOMPARE(peer.Connections, 1);
  // Only the three gets, and the VFO check once.
  QCOMPARE(peer.Requests.count("\\chk_vfo"), 1);
  for (const QByteArray& request : peer.Requests)
    QVERIFY2(request == "\\chk_vfo" || request == "f" || request == "t", request.constData());
}

// Each row spoils one reply, leaves the others good and names the reason expected for the break.
void TRigLinkTest::BreaksOnEveryBrokenReply_data() {
  QTest::addColumn<QByteArray>("vfoMode");
  QTest::addColumn<QByteArray>("frequency");
  QTest::addColumn<QByteArray>("ptt");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<TRigLinkReason>("reason");
  const QByteArray fine = "0\n";
  const QByteArray frequency = "7074000\n";
  QTest::newRow("junk for the VFO check")
      << QByteArray("hello\n") << frequency << fine << false << TRigLinkReason::BrokenReply;
  QTest::newRow("signed frequency")
      << fine << QByteArray("-7074000\n") << fine << false << TRigLinkReason::BrokenReply;
  QTest::newRow("CRLF") << fine << QByteArray("7074000\r\n") << fine << false
                        << TRigLinkReason::BrokenReply;
  QTest::newRow("success where a value is due")
      << fine << QByteArray("RPRT 0\n") << fine << false << TRigLinkReason::BrokenReply;
  // Each line would be valid alone. The surplus 0 must not pass for the answer to the PTT request
  // that follows.
  QTest::newRow("two lines for one request")
      << fine << QByteArray("7074000\n0\n") << fine << false << TRigLinkReason::BrokenReply;
  // The literal is split because \074 would be read as one octal escape. The length is given
  // because the array would otherwise end at the NUL: 2 digits, the NUL, 5 digits and the line end
  // make 9.
  QTest::newRow("NUL in the line") << fine
                                   << QByteArray(
                                          "70\0"
                                          "74000\n",
                                          9)
                                   << fine << false << TRigLinkReason::BrokenReply;
  QTest::newRow("PTT out of range")
      << fine << frequency << QByteArray("7\n") << false << TRigLinkReason::BrokenReply;
  // The line is all digits and does end, but its length is judged first, so the reason is
  // LongReply and not BrokenReply.
  QTest::newRow("overlong line") << fine << QByteArray(100, '7') + '\n'
                                 << fine << false << TRigLinkReason::LongReply;
  QTest::newRow("no reply to f") << fine << QByteArray() << fine << false
                                 << TRigLinkReason::NoReply;
  // The same five bytes as in the next row; only the closing of the connection turns NoReply into
  // Closed.
  QTest::newRow("closed within a line")
      << fine << QByteArray("70740") << fine << true << TRigLinkReason::Closed;
  QTest::newRow("half a line, then silence")
      << fine << QByteArray("70740") << fine << false << TRigLinkReason::NoReply;
}

void TRigLinkTest::BreaksOnEveryBrokenReply() {
  QFETCH(QByteArray, vfoMode);
  QFETCH(QByteArray, frequency);
  QFETCH(QByteArray, ptt);
  QFETCH(bool, closes);
  QFETCH(TRigLinkReason, reason);
  TFakeRigctld peer(Replies(vfoMode, frequency, ptt, closes));
  TRigLink link;
  TRecorder recorder(link);
  link.Start(Loopback(peer.Port()), PollIntervalMs);
  QTRY_COMPARE_WITH_TIMEOUT(link.State(), TRigLinkState::BackingOff, 3000);
  QCOMPARE(recorder.Changes.back().Reason, reason);
  // This holds for the PTT row too, where the frequency was good: a round with one broken reply
  // reports no poll at all.
  QVERIFY(recorder.Polls.empty());
  // And it tries again by itself.
  QTRY_COMPARE_WITH_TIMEOUT(peer.Connections, 2, 3000);
}

// A peer that takes the connection and never answers: each attempt ends after the reply
// time-out, and the pause before the next doubles.
void TRigLinkTest::SilentPeerTimesOutAndTheRetryPauseGrows() {
  TFakeRigctld peer(Silence());
  TRigLink link;
  TRecorder recorder(link);
  link.Start(Loopback(peer.Port()), PollIntervalMs);
  QTRY_COMPARE_WITH_TIMEOUT(recorder.Into(TRigLinkState::BackingOff).size(), size_t(3), 10000);
  link.Stop();

  // Every attempt here connects and reaches the VFO check before it fails, so checks[i] and
  // breaks[i] belong to the same attempt.
  const std::vector<TChange> checks = recorder.Into(TRigLinkState::CheckingVfo);
  const std::vector<TChange> breaks = recorder.Into(TRigLinkState::BackingOff);
  for (size_t i = 0; i < breaks.size(); ++i) {
    QCOMPARE(breaks[i].Reason, TRigLinkReason::NoReply);
    // The 50 ms of slack allow for a timer that fires slightly early.
    QVERIFY(breaks[i].AtMs - checks[i].AtMs >= TRigLink::ReplyTimeoutMs - 50);
    // The shift doubles the pause with each break: once, twice, then four times the first pause.
    QCOMPARE(breaks[i].RetryPauseMs, TRigLink::FirstRetryPauseMs << i);
  }
  // One check for each of the three attempts, and no frequency or PTT request while the check is
  // unanswered.
  QCOMPARE(peer.Requests, QList<QByteArray>(3, "\\chk_vfo"));
}

void TRigLinkTest::ConnectionThatNeverCompletesTimesOut() {
  TDeadListener listener;
  // Without a full queue the connection would complete and the time-out could not be observed.
  if (!listener.Full) QSKIP("the kernel accepted every connection to a full listener");
  TRigLink link;
  TRecorder recorder(link);
  link.Start({"127.0.0.1", listener.Port}, PollIntervalMs);
  QTRY_COMPARE_WITH_TIMEOUT(link.State(), TRigLinkState::BackingOff,
                            TRigLink::ConnectTimeoutMs + 2000);
  QCOMPARE(recorder.Changes.back().Reason, TRigLinkReason::ConnectTimeout);
  // The recorder's clock starts just before the link does, so this time covers the whole attempt.
  QVERIFY(recorder.Changes.back().AtMs >= TRigLink::ConnectTimeoutMs - 50);
}

// A peer that pours out bytes without a line end: the link stops reading at its bound and
// drops the connection long before the flood is through.
void TRigLinkTest::FloodWithoutLineEndIsCutOff() {
  // 64 MiB, or 67108864 bytes.
  constexpr qint64 FloodBytes = 64 << 20;
  // Declared before the peer that fills it in, so that it outlives the peer.
  TFloodRecord flood;
  TFakeRigctld peer(Flood(FloodBytes, flood));
  TRigLink link;
  TRecorder recorder(link);
  link.Start(Loopback(peer.Port()), PollIntervalMs);
  QTRY_VERIFY_WITH_TIMEOUT(flood.HungUp > 0, 10000);
  // The first break is the one checked, as the link may have connected again by now.
  QCOMPARE(recorder.Into(TRigLinkState::BackingOff).front().Reason, TRigLinkReason::LongReply);
  QVERIFY2(flood.MostWritten < FloodBytes, QByteArray::number(flood.MostWritten).constData());
  link.Stop();
}

// A main with an event loop but no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TRigLinkTest)
#include "rig_link_test.moc"
