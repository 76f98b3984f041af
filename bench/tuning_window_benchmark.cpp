// The Ladění window on a settings file of 10,000 calibration points from 4.2 to 30 MHz, in
// use: the main window's Calculate with the Ladění window open, from the press until the
// windows have shown the result, and F2 on a freshly opened main window until the Ladění
// window has painted (the first fit of the points included, and after a calculation has made
// it). On points that all agree and on points a tenth of which are two or three steps off,
// beside what they took when the points were a table that measured every cell (before_ms).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <memory>

#include "ZETL_unit.h"
#include "calibration_points_text.h"
#include "processor_line.h"
#include "tuning_window.h"
#include "window_benchmark_main.h"

namespace {

constexpr double CalculateBeforeMs = 4'000;
constexpr double ShowBeforeMs = 55'000;  // not shown after 55 s of processor time

// Notes the first paint of anything in the Ladění window.
class TTuningPaint : public QObject {
 public:
  TTuningPaint() { QCoreApplication::instance()->installEventFilter(this); }
  bool Seen = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        qobject_cast<TTuningWindow*>(static_cast<QWidget*>(watched)->window()) != nullptr)
      Seen = true;
    return QObject::eventFilter(watched, event);
  }
};

bool WriteSettings(const TLine& line, bool someOff) {
  QFile settings(QStringLiteral("nastaveni.ini"));
  return settings.open(QIODevice::WriteOnly) &&
         settings.write("[Zarizeni]\r\nCOM2=" + QByteArray::fromStdString(line.SlavePath) + "\r\n" +
                        QByteArray::fromStdString(CalibrationPointsText(someOff, true))) > 0;
}

// None when it does not become active: F2 is its key only then.
std::unique_ptr<TForm1> OpenMainWindow() {
  auto window = std::make_unique<TForm1>();
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
  return window;
}

// Runs the message loop until nothing is left for it.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void BM_CalculateWithTuningWindow(benchmark::State& state, bool someOff) {
  TLine line;
  if (!line.Ready()) return state.SkipWithError("no pseudo-terminal");
  if (!WriteSettings(line, someOff))
    return state.SkipWithError("the settings file cannot be written");
  auto window = OpenMainWindow();
  if (!window) return state.SkipWithError("the main window did not become active");
  window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("7"));
  window->OpenTuningWindow();
  Settle();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    window->Button1Click();
    Settle();  // the report and the Ladění window drawn anew
    const auto end = std::chrono::steady_clock::now();
    if (line.ReadByte() < 0) return state.SkipWithError("the control byte did not arrive");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["before_ms"] = CalculateBeforeMs;
}
BENCHMARK_CAPTURE(BM_CalculateWithTuningWindow, agreeing, false)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CalculateWithTuningWindow, some_off, true)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// calculatedFirst: a calculation before F2 has made the fit of the points, so F2 shows the
// window's own part alone.
void BM_F2ToTuningWindowShown(benchmark::State& state, bool someOff, bool calculatedFirst) {
  TLine line;
  if (!line.Ready()) return state.SkipWithError("no pseudo-terminal");
  if (!WriteSettings(line, someOff))
    return state.SkipWithError("the settings file cannot be written");
  for (auto _ : state) {
    auto window = OpenMainWindow();  // a fresh one: its first F2 builds the Ladění window
    if (!window) return state.SkipWithError("the main window did not become active");
    if (calculatedFirst) {
      window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("7"));
      window->Button1Click();
      if (line.ReadByte() < 0) return state.SkipWithError("the control byte did not arrive");
    }
    Settle();
    TTuningPaint paint;
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(window.get(), Qt::Key_F2);
    QElapsedTimer limit;
    limit.start();
    while (!paint.Seen && limit.elapsed() < 60'000) QCoreApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    if (!paint.Seen) return state.SkipWithError("the Ladění window never painted");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    window.reset();
    Settle();
  }
  state.counters["before_ms"] = ShowBeforeMs;
}
BENCHMARK_CAPTURE(BM_F2ToTuningWindowShown, agreeing, false, false)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_F2ToTuningWindowShown, some_off, true, false)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_F2ToTuningWindowShown, agreeing_after_calculate, false, true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toLocal8Bit());
  return RunQtBenchmarks<QApplication>(argc, argv, [](TRatioReporter& reporter) {
    for (const char* name :
         {"BM_CalculateWithTuningWindow/agreeing", "BM_CalculateWithTuningWindow/some_off",
          "BM_F2ToTuningWindowShown/agreeing", "BM_F2ToTuningWindowShown/some_off",
          "BM_F2ToTuningWindowShown/agreeing_after_calculate"})
      reporter.PrintFigures(std::string(name) + ", 10,000 points (ms)", name,
                            {"time", "before_ms"});
  });
}
