// The command line on a settings file of 10,000 calibration points from 4.2 to 30 MHz, in use:
// `zetl calc 7MHz`, `zetl calibrate add` and `zetl calibrate list`, each from just before
// fork/exec to its end, on points that all agree and on points a tenth of which are two or three
// steps off. Beside them `zetl calc 7MHz` on the same file with the calibration off: what the
// points add to a command.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calibration_points_text.h"
#include "child_program.h"

namespace {

constexpr auto kEndLimit = std::chrono::seconds(120);

// A fresh directory with a settings file of the 47 cm loop and the points.
class TPointsFile {
 public:
  TPointsFile(bool someOff, bool inUse) {
    std::string pattern = std::filesystem::temp_directory_path() / "zetl-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    Directory_ = pattern;
    Path_ = Directory_ + "/nastaveni.ini";
    std::ofstream(Path_, std::ios::binary) << CalibrationPointsText(someOff, inUse);
  }
  ~TPointsFile() { std::filesystem::remove_all(Directory_); }
  TPointsFile(const TPointsFile&) = delete;
  TPointsFile& operator=(const TPointsFile&) = delete;

  const std::string& Path() const { return Path_; }

 private:
  std::string Directory_;
  std::string Path_;
};

// Runs zetl to its end; the seconds from the fork. Throws when it fails.
double Run(std::vector<std::string> arguments, const std::string& settings) {
  arguments.push_back("--settings");
  arguments.push_back(settings);
  TChildProgram child(ZETL_PROGRAM, arguments, "");
  const auto end = child.WaitForEnd(kEndLimit);
  if (!child.Succeeded()) throw std::runtime_error("zetl ended with " + child.HowItEnded());
  return std::chrono::duration<double>(end - child.Started()).count();
}

void TimeCommand(benchmark::State& state, const std::vector<std::string>& arguments, bool inUse) {
  try {
    const TPointsFile file(state.range(0) != 0, inUse);
    Run(arguments, file.Path());  // warms the file system caches before the timed runs
    for (auto _ : state) state.SetIterationTime(Run(arguments, file.Path()));
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

void BM_Calc(benchmark::State& state) { TimeCommand(state, {"calc", "7MHz"}, true); }
void BM_CalcCalibrationOff(benchmark::State& state) { TimeCommand(state, {"calc", "7MHz"}, false); }
void BM_CalibrateAdd(benchmark::State& state) {
  TimeCommand(state, {"calibrate", "add", "7.0123MHz", "88"}, true);
}
void BM_CalibrateList(benchmark::State& state) { TimeCommand(state, {"calibrate", "list"}, true); }

// Arg 0: the points all agree; 1: a tenth of them two or three steps off.
BENCHMARK(BM_Calc)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcCalibrationOff)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalibrateAdd)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalibrateList)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
