// Start of the command line as a script sees it: `zetl calc 7MHz` from just before fork/exec
// to its end, in an empty directory (no settings file, so the defaults) and without a display,
// beside programs that only print its control byte line, started the same way. The yardstick for
// the ratio is the one on Qt Core: the command line is a Qt Core program, so the ratio is what the
// command adds to the runtime it stands on; the one without Qt shows what Qt Core's own start
// costs. Each run checks what the program printed. Prints the ratios after the usual table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "child_program.h"
#include "ratio_reporter.h"

namespace {

constexpr int kRuns = 30;
constexpr auto kEndLimit = std::chrono::seconds(10);
constexpr const char* kControlByteLine = "ControlByte: 85 (0x55)\n";

struct TProgram {
  const char* Name;
  const char* File;
  std::vector<std::string> Arguments;
};

const TProgram kPrograms[] = {
    {"CliStart/zetl_calc", ZETL_PROGRAM, {"calc", "7MHz"}},
    {"CliStart/print_line_qt", PRINT_LINE_QT_PROGRAM, {}},
    {"CliStart/print_line", PRINT_LINE_PROGRAM, {}},
};

// Runs the program to its end; returns the seconds from the fork. Throws when it fails or
// prints something else.
double Run(const TProgram& program) {
  TChildProgram child(program.File, program.Arguments, "");
  const auto end = child.WaitForEnd(kEndLimit);
  if (!child.Succeeded())
    throw std::runtime_error(std::string(program.File) + " ended with " + child.HowItEnded());
  if (child.Output().find(kControlByteLine) == std::string::npos)
    throw std::runtime_error(std::string(program.File) + " did not print " + kControlByteLine);
  return std::chrono::duration<double>(end - child.Started()).count();
}

void TimeRun(benchmark::State& state, const TProgram& program) {
  try {
    Run(program);  // warms the file system caches before the timed runs
    for (auto _ : state) state.SetIterationTime(Run(program));
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const TProgram& program : kPrograms)
    benchmark::RegisterBenchmark(program.Name,
                                 [&program](benchmark::State& state) { TimeRun(state, program); })
        ->UseManualTime()
        ->Iterations(kRuns)
        ->Unit(benchmark::kMillisecond);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("command line start", kPrograms[0].Name, kPrograms[1].Name);
  reporter.PrintRatio("Qt Core start", kPrograms[1].Name, kPrograms[2].Name);
  benchmark::Shutdown();
  return 0;
}
