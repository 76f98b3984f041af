// SIGINT and SIGTERM reach a command as one Qt signal on its event loop, and the handlers that
// stood before are back once the watch goes.
#include <QSignalSpy>
#include <QtTest>
#include <csignal>

#include "stop_signals.h"

using zetl::cli::TStopSignals;

namespace {

volatile std::sig_atomic_t EarlierHandlerRan = 0;
extern "C" void EarlierHandler(int) { EarlierHandlerRan = 1; }

}  // namespace

class TStopSignalsTest : public QObject {
  Q_OBJECT

 private slots:
  void theFirstSignalIsCaughtOnceOnTheEventLoop() {
    TStopSignals watch;
    QSignalSpy caught(&watch, &TStopSignals::Caught);
    std::raise(SIGTERM);
    QVERIFY(caught.wait(2000));
    QCOMPARE(caught.count(), 1);
    QCOMPARE(caught.first().first().toInt(), SIGTERM);
    QCOMPARE(watch.Received(), SIGTERM);
  }

  void theEarlierHandlersAreBackAfterward() {
    struct sigaction earlier {};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction before {};
    QCOMPARE(::sigaction(SIGINT, &earlier, &before), 0);
    { TStopSignals watch; }
    std::raise(SIGINT);
    QCOMPARE(static_cast<int>(EarlierHandlerRan), 1);
    ::sigaction(SIGINT, &before, nullptr);
  }

  // A second watch while one stands would steal the first one's pipe.
  void oneWatchAtATime() {
    TStopSignals first;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, TStopSignals second);
  }
};

QTEST_GUILESS_MAIN(TStopSignalsTest)
#include "stop_signals_test.moc"
