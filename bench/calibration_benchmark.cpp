// The calibration: a fit of twelve points and the byte for a frequency, with the fitted steps
// (the byte among all 256 whose resonance lies nearest) beside today's straight line (one
// rounding of the need). Both are done at each calculation and each retune of the follower,
// so both must stay far below a millisecond. Before the timings, what the fit gives on simulated
// banks beside the model alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "calibration.h"
#include "simulated_bank_figures.h"

namespace {

using zetl::TCalibrationPoint;

constexpr double ModelInductanceH = 1.505e-6;

// Twelve points spread from 40 m to 20 m of a loop 3 % above the model's inductance, each the
// byte nearest on a bank whose steps are a few per cent off and carry 1 pF of stray.
std::vector<TCalibrationPoint> Points() {
  std::vector<TCalibrationPoint> points;
  for (int32_t i = 0; i < 12; ++i) {
    const double f = 4.5e6 * std::pow(14e6 / 4.5e6, i / 11.0);
    const double need =
        1 / (4 * std::numbers::pi * std::numbers::pi * f * f * ModelInductanceH * 1.03) / 1.04e-12;
    points.push_back({static_cast<int64_t>(f), static_cast<int32_t>(std::lround(need / 4))});
  }
  return points;
}

void BM_FitSteps(benchmark::State& state) {
  const std::vector<TCalibrationPoint> points = Points();
  for (auto _ : state) benchmark::DoNotOptimize(zetl::FitCalibration(points, ModelInductanceH));
  if (!zetl::FitCalibration(points, ModelInductanceH).StepsF) state.SkipWithError("no steps");
}
BENCHMARK(BM_FitSteps);

// An operator's file grown to 10,000 points from 4.2 to 30 MHz, each the byte nearest on the same
// bank; with range(0) = 1 a tenth of them two or three steps off, as from a careless hand.
std::vector<TCalibrationPoint> ManyPoints(bool someOff) {
  std::vector<TCalibrationPoint> points;
  for (int32_t i = 0; i < 10'000; ++i) {
    const double f = std::round(4.2e6 * std::pow(30e6 / 4.2e6, i / 9'999.0));
    const double need =
        1 / (4 * std::numbers::pi * std::numbers::pi * f * f * ModelInductanceH * 1.03) / 1.04e-12;
    int32_t byte = static_cast<int32_t>(std::lround(need / 4));
    if (someOff && i % 10 == 0) byte += i % 20 == 0 ? 2 : -3;
    points.push_back({static_cast<int64_t>(f), std::clamp(byte, 0, 255)});
  }
  return points;
}

void BM_FitTenThousandPoints(benchmark::State& state) {
  const std::vector<TCalibrationPoint> points = ManyPoints(state.range(0) != 0);
  const zetl::TBankPrior prior{ModelInductanceH, 0.0};
  for (auto _ : state) benchmark::DoNotOptimize(zetl::FitCalibration(points, prior));
  if (!zetl::FitCalibration(points, prior).Usable()) state.SkipWithError("not usable");
}
BENCHMARK(BM_FitTenThousandPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every byte measured by a receiver sweep (range(0) = 256), or ten of them, beside the twelve
// points: each measurement is also checked against the fit to the others.
void BM_FitMeasured(benchmark::State& state) {
  const std::vector<TCalibrationPoint> points = Points();
  std::vector<zetl::TMeasuredResonance> measured;
  const auto step = std::max<int64_t>(1, 256 / state.range(0));
  for (int32_t byte = 8; byte <= 255; byte += static_cast<int32_t>(step)) {
    const double capacitanceF = (4 * byte + 5) * 1.04e-12;
    const double f = 1 / (2 * std::numbers::pi * std::sqrt(ModelInductanceH * 1.03 * capacitanceF));
    measured.push_back({byte, std::round(f), 200});
  }
  const zetl::TBankPrior prior{ModelInductanceH, 0.0};
  for (auto _ : state) benchmark::DoNotOptimize(zetl::FitCalibration(points, prior, measured));
  if (!zetl::FitCalibration(points, prior, measured).Usable()) state.SkipWithError("not usable");
}
BENCHMARK(BM_FitMeasured)->Arg(10)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_FitLine(benchmark::State& state) {
  const std::vector<TCalibrationPoint> points = Points();
  for (auto _ : state) benchmark::DoNotOptimize(zetl::FitCalibrationLine(points, ModelInductanceH));
}
BENCHMARK(BM_FitLine);

// The byte for frequencies from 40 m to 20 m, each a little above the one before.
void TimeBytes(benchmark::State& state, const zetl::TCalibrationFit& fit) {
  double f = 7.0e6;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zetl::CalibratedByte(fit, f));
    f = f < 14e6 ? f * 1.01 : 7.0e6;
  }
}

void BM_ByteOnSteps(benchmark::State& state) {
  TimeBytes(state, zetl::FitCalibration(Points(), ModelInductanceH));
}
BENCHMARK(BM_ByteOnSteps);

void BM_ByteOnLine(benchmark::State& state) {
  TimeBytes(state, zetl::FitCalibrationLine(Points(), ModelInductanceH));
}
BENCHMARK(BM_ByteOnLine);

}  // namespace

// What the fit gives on simulated banks first, then the timings.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zetl::bench::PrintSimulatedBankFigures(stdout);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
