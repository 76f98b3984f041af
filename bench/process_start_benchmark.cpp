// Start-up of the whole program as the operator sees it: the time from just before fork/exec
// to the first frame of its window on an X display, and its peak memory (VmHWM) at that
// moment, each beside the smallest Qt window program of the same size started the same way,
// and beside that program with a line of text in each font face the window shows, which
// shows what text alone costs.
// Runs on the display that DISPLAY names, or on an Xvfb server of its own when none is set.
// Prints the ratios after the usual table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <string>
#include <utility>

#include "child_program.h"
#include "first_frame_watch.h"
#include "ratio_reporter.h"
#include "x_display.h"

namespace {

constexpr int kStarts = 20;
constexpr auto kFirstFrameLimit = std::chrono::seconds(10);
constexpr auto kCloseLimit = std::chrono::seconds(2);

const std::pair<const char*, const char*> kPrograms[] = {
    {"ProcessStart/zetl", ZETL_PROGRAM},
    {"ProcessStart/empty_window", EMPTY_WINDOW_PROGRAM},
    {"ProcessStart/text_window", TEXT_WINDOW_PROGRAM},
};

struct TStart {
  double FirstFrame;  // seconds from the fork
  double Mapped;      // seconds from the fork
  long PeakKiB;
};

double Seconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

// Starts the program, waits for its first frame, reads its peak memory and kills it.
TStart Start(TFirstFrameWatch& watch, const std::string& display, const std::string& program) {
  watch.Arm();
  TChildProgram child(program, {}, display);
  const TFirstFrameWatch::TFirstFrame frame = watch.WaitForFirstFrame(child, kFirstFrameLimit);
  const TStart start{Seconds(frame.Painted - child.Started()),
                     Seconds(frame.Mapped - child.Started()), child.PeakResidentKiB()};
  if (start.PeakKiB <= 0) throw std::runtime_error("cannot read the peak memory of " + program);
  child.Kill();
  watch.WaitUntilDestroyed(frame.Window, kCloseLimit);
  return start;
}

void TimeProcessStart(benchmark::State& state, TFirstFrameWatch& watch, const std::string& display,
                      const std::string& program) {
  // One start before the timed ones warms the file system and font caches for both programs.
  try {
    Start(watch, display, program);
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
  double mapped = 0;
  double peakKiB = 0;
  for (auto _ : state) {
    try {
      const TStart start = Start(watch, display, program);
      state.SetIterationTime(start.FirstFrame);
      mapped += start.Mapped;
      peakKiB += static_cast<double>(start.PeakKiB);
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      break;
    }
  }
  state.counters["mapped_ms"] =
      benchmark::Counter(mapped * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["VmHWM"] = benchmark::Counter(peakKiB * 1024, benchmark::Counter::kAvgIterations,
                                               benchmark::Counter::kIs1024);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    const TXDisplay display;
    TFirstFrameWatch watch(display.Name());
    std::cout << "X display " << display.Name()
              << (display.IsOwn() ? " (an Xvfb server of this benchmark)" : "") << '\n';
    for (const auto& [name, program] : kPrograms)
      benchmark::RegisterBenchmark(name,
                                   [&, program = program](benchmark::State& state) {
                                     TimeProcessStart(state, watch, display.Name(), program);
                                   })
          ->UseManualTime()
          ->Iterations(kStarts)
          ->Unit(benchmark::kMillisecond);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // zetl beside each yardstick, and what text alone adds to the empty window.
    for (const auto& [of, beside] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{2, 1}}) {
      reporter.PrintRatio("first frame", kPrograms[of].first, kPrograms[beside].first);
      reporter.PrintRatio("peak memory", kPrograms[of].first, kPrograms[beside].first, "VmHWM");
    }
  } catch (const std::exception& error) {
    std::cerr << argv[0] << ": " << error.what() << '\n';
    benchmark::Shutdown();
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
