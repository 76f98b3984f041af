// Runs one operator action inside the application's message loop, as the program runs its
// handlers, so that a handler that asks the program to end (Set processor with no port held)
// ends this loop, is seen to have done so, and leaves later actions unaffected.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

enum class TRun { Done, QuitRequested, Hung };

namespace message_loop_detail {

inline int RunGeneration = 0;

// Ends the run of generation `run` once the loop has gone round `hops` more times. An end
// that the action requested is posted before the first hop and is taken first; the loop
// takes no event posted while it delivers, so the last hop never comes after it.
inline void EndRunAfter(int run, int hops) {
  QMetaObject::invokeMethod(
      qApp,
      [run, hops] {
        if (run != RunGeneration) return;  // that run has ended already
        if (hops > 1) return EndRunAfter(run, hops - 1);
        QCoreApplication::exit(1);
      },
      Qt::QueuedConnection);
}

}  // namespace message_loop_detail

// Hung: the action had not returned after 10 s.
inline TRun RunInMessageLoop(const std::function<void()>& action) {
  using namespace message_loop_detail;
  const int run = ++RunGeneration;
  QMetaObject::invokeMethod(
      qApp,
      [action, run] {
        action();
        EndRunAfter(run, 2);
      },
      Qt::QueuedConnection);
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  giveUp.start(10000);
  const int code = QApplication::exec();
  ++RunGeneration;  // a queued end of this run must not end the next one
  return code == 1 ? TRun::Done : code == 0 ? TRun::QuitRequested : TRun::Hung;
}
