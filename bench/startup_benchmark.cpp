// Start-up of the main window: the time from building it to its first painted frame, beside
// an empty window of the same size, and the peak memory (VmHWM) of the real program beside
// the smallest Qt window program. Prints the ratios after the usual table.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "ZETL_unit.h"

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

long PeakResidentKiB(pid_t pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
  return -1;
}

// Runs the program on the offscreen platform in an empty directory and returns its peak
// resident memory once it has settled: the window is up and painted, and nothing grows.
long PeakMemoryOfProgram(const char* program) {
  QTemporaryDir directory;
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.path().toLocal8Bit().constData()) != 0) _exit(127);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return -1;
  long peak = -1;
  int unchanged = 0;
  for (int poll = 0; poll < 500 && unchanged < 50; ++poll) {  // at most 5 s, settled 0.5 s
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long now = PeakResidentKiB(child);
    unchanged = now == peak && now > 0 ? unchanged + 1 : 0;
    peak = now;
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return peak;
}

void PeakMemory(benchmark::State& state, const char* program) {
  long peak = -1;
  for (auto _ : state) peak = PeakMemoryOfProgram(program);
  if (peak <= 0) state.SkipWithError("no peak memory read");
  state.counters["VmHWM_KiB"] = static_cast<double>(peak);
}
BENCHMARK_CAPTURE(PeakMemory, zetl, ZETL_PROGRAM)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeakMemory, empty_window, EMPTY_WINDOW_PROGRAM)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      Figures[run.benchmark_name()] = run.counters.count("VmHWM_KiB")
                                          ? double(run.counters.at("VmHWM_KiB"))
                                          : run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatio(const std::string& what, const std::string& of, const std::string& beside) const {
    const auto a = Figures.find(of);
    const auto b = Figures.find(beside);
    if (a == Figures.end() || b == Figures.end() || b->second <= 0) return;
    std::cout << what << ": " << of << " / " << beside << " = " << a->second / b->second << '\n';
  }

 private:
  std::map<std::string, double> Figures;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toLocal8Bit());
  QApplication application(argc, argv);
  QTemporaryDir directory;  // the window reads its settings from the current directory
  QDir::setCurrent(directory.path());

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatio("first frame", "BM_MainWindowFirstFrame/manual_time",
                      "BM_EmptyWindowFirstFrame/manual_time");
  reporter.PrintRatio("peak memory", "PeakMemory/zetl/iterations:1",
                      "PeakMemory/empty_window/iterations:1");
  return 0;
}
