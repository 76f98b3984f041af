// Start-up of the main window inside a running application: the time from building it to its
// first painted frame, beside an empty window of the same size. Prints the ratio after the
// usual table. The start of the whole program and its peak memory are in bench_process_start.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <chrono>
#include <memory>

#include "ZETL_unit.h"
#include "window_benchmark_main.h"

namespace {

// Notes the first paint event of a window.
class TFirstPaint : public QObject {
 public:
  explicit TFirstPaint(QWidget& window) { window.installEventFilter(this); }
  bool Seen = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) Seen = true;
    return QObject::eventFilter(watched, event);
  }
};

// Builds a window, shows it and runs the event loop until it has painted once.
template <typename Window>
void TimeToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto window = std::make_unique<Window>();
    TFirstPaint paint(*window);
    window->resize(791, 518);
    window->show();
    QElapsedTimer limit;
    limit.start();
    while (!paint.Seen && limit.elapsed() < 5000) QCoreApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    if (!paint.Seen) state.SkipWithError("the window never painted");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    window.reset();
    QCoreApplication::processEvents();
  }
}

void BM_MainWindowFirstFrame(benchmark::State& state) { TimeToFirstFrame<TForm1>(state); }
BENCHMARK(BM_MainWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EmptyWindowFirstFrame(benchmark::State& state) { TimeToFirstFrame<QWidget>(state); }
BENCHMARK(BM_EmptyWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWindowBenchmarks(argc, argv, "first frame", "BM_MainWindowFirstFrame",
                             "BM_EmptyWindowFirstFrame");
}
