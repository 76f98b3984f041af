// Loading and changing a settings file that holds many calibration points, as the search will
// make it: the load that reads and parses the file once, beside the reads of one key at a time
// from the file that the loads did before; and one point added to such a file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "calibration_settings.h"
#include "ini_file.h"
#include "ratio_reporter.h"
#include "settings.h"

namespace {

// A file in a fresh directory, with the twelve parameter keys and points calibration points.
class TSettingsFile {
 public:
  explicit TSettingsFile(int points) {
    std::string pattern = std::filesystem::temp_directory_path() / "zetl-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    Directory_ = pattern;
    Path_ = Directory_ + "/nastaveni.ini";
    std::string text =
        "[Parametry antény]\r\nPrumer civky=47\r\nPrumer vodice=4\r\n[Kalibrace]\r\n";
    for (int i = 0; i < points; ++i)
      text += std::to_string(1000000 + 2 * i) + "=" + std::to_string(i % 256) + "\r\n";
    std::ofstream(Path_, std::ios::binary) << text;
  }
  ~TSettingsFile() { std::filesystem::remove_all(Directory_); }
  TSettingsFile(const TSettingsFile&) = delete;
  TSettingsFile& operator=(const TSettingsFile&) = delete;

  const std::string& Path() const { return Path_; }

 private:
  std::string Directory_;
  std::string Path_;
};

void CheckPoints(benchmark::State& state, const zetl::TCalibrationSettings& calibration,
                 int points) {
  if (calibration.Points.size() != static_cast<size_t>(points)) state.SkipWithError("points lost");
}

// What a command or the window does at its start: the parameters, the device map and the points.
void LoadOnce(benchmark::State& state, int points) {
  const TSettingsFile file(points);
  for (auto _ : state) {
    const zetl::TIniSnapshot snapshot = zetl::ReadIniSnapshot(file.Path());
    zetl::TAntennaParameters p;
    zetl::TPortDevices devices;
    zetl::FillParameters(snapshot.Profile, p, devices);
    const zetl::TCalibrationSettings calibration = zetl::LoadCalibration(snapshot.Profile);
    benchmark::DoNotOptimize(calibration);
    CheckPoints(state, calibration, points);
  }
}
void BM_LoadOnce2000(benchmark::State& state) { LoadOnce(state, 2000); }
void BM_LoadOnce10000(benchmark::State& state) { LoadOnce(state, 10000); }
BENCHMARK(BM_LoadOnce2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOnce10000)->Unit(benchmark::kMillisecond);

// The same load with every key read from the file anew; 10,000 points would take a minute.
void BM_LoadKeyByKey2000(benchmark::State& state) {
  constexpr int Points = 2000;
  const TSettingsFile file(Points);
  for (auto _ : state) {
    const zetl::TIniFile profile(file.Path());
    zetl::TAntennaParameters p;
    zetl::TPortDevices devices;
    zetl::FillParameters(profile, p, devices);
    const zetl::TCalibrationSettings calibration = zetl::LoadCalibration(profile);
    benchmark::DoNotOptimize(calibration);
    CheckPoints(state, calibration, Points);
  }
}
BENCHMARK(BM_LoadKeyByKey2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One point stored in a file of many, under the writers' lock, and read back as the
// controller does.
void BM_AddPointTo10000(benchmark::State& state) {
  const TSettingsFile file(10000);
  int64_t hz = 29000000;
  for (auto _ : state) {
    const zetl::TMemoryIniFile after =
        zetl::UpdateIniFile(file.Path(), [&](zetl::TIniProfile& ini) {
          zetl::StoreCalibrationPoint(ini, {hz, 7});
        });
    benchmark::DoNotOptimize(zetl::LoadCalibration(after));
    --hz;
  }
}
BENCHMARK(BM_AddPointTo10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatio("load of 2000 points", "BM_LoadKeyByKey2000", "BM_LoadOnce2000");
  return 0;
}
