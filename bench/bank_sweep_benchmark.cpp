// The bank's measurement by listening, in process: the sweep's machine against the simulator's
// S-meter (sim/true_loop) on a virtual clock, no sockets, on many simulated banks. First the
// figures: each measured resonance against the simulator's truth, the whole measurement's
// virtual duration, and how often the fit of the measured bytes alone gives the truly best byte;
// then the time the machine itself takes for one bank.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bank_sweep.h"
#include "calibration.h"
#include "loop_bandwidth.h"
#include "loop_settings.h"
#include "resonance_search.h"
#include "sweep_drive.h"
#include "sweep_text.h"
#include "true_loop.h"
#include "tuning.h"

namespace zetl::bench {
namespace {

using sim::LoopErrors;
using sim::MeterOptions;
using sim::SMeter;
using sim::TrueLoop;

constexpr int BankCount = 64;
constexpr int32_t SettleMs = 300;
// What each request costs on a rig: the S-meter's read, a frequency set, a PTT read.
constexpr double ReadMs = 50, SetMs = 20, PttMs = 20;
// The frequencies zetl calc is judged at: 20 over 3.5 to 20 MHz, evenly by ratio.
constexpr int CalcFrequencies = 20;
constexpr double CalcFromHz = 3.5e6, CalcToHz = 20e6;

// A hidden loop a few per cent off in every part: L within 3 %, 0 to 10 pF of fixed capacitance
// beside the model's, each step within 5 %, 1 pF of stray per relay.
LoopErrors ErrorsOf(uint64_t seed) {
  std::mt19937_64 draw(seed * 7919);
  const auto uniform = [&](double low, double high) {
    return low + (high - low) * static_cast<double>(draw() >> 11) * 0x1p-53;
  };
  LoopErrors errors;
  errors.Seed = seed;
  errors.InductanceErrorPct = uniform(-3, 3);
  errors.FixedCapacitancePf = uniform(0, 10);
  errors.StepTolerancePct = 5;
  errors.StrayPf = 1;
  return errors;
}

TAntennaParameters LoopOf(int32_t diameterCm) {
  TAntennaParameters loop = sim::LoopFromSettings("");
  loop.LoopDiameter = diameterCm;
  return loop;
}

// The plan from the model alone, as the controller makes it before anything is measured.
TBankSweepStart StartOn(const TAntennaParameters& model, int64_t rigHz) {
  const double inductance = LoopInductance(model);
  const double fixed = model.ParasiticCapacitance * model.CapacitanceUnitFactor;
  TSweepPlanInput input;
  input.ResonanceOf = [=](int32_t byte) { return BankResonanceHz(inductance, fixed, byte); };
  input.SpanStepsAt = [=](int32_t byte, double hz) {
    return DefaultSearchSpan(hz, inductance) + BankToleranceSteps(byte);
  };
  input.BandwidthAt = [&model](double hz) { return LoopBandwidthHz(model, hz); };
  input.InductanceH = inductance;
  TBankSweepStart start;
  start.FrequencyHz = rigHz;
  start.LineByte = ModelByte({inductance, fixed}, static_cast<double>(rigHz));
  start.InductanceH = inductance;
  start.Targets = PlanBankSweep(input).Targets;
  start.SettleMs = SettleMs;
  return start;
}

struct TMeasurement {
  std::optional<TSweepOutcome> Outcome;
  std::vector<TMeasuredResonance> Measured;
  std::vector<TSweepSkip> Skipped;
  double Ms = 0;
  int32_t Reads = 0;
  size_t Planned = 0;
  size_t Faults = 0;
};

TMeasurement Measure(const TAntennaParameters& model, const TrueLoop& loop, uint64_t seed) {
  const int64_t rigHz = 7'100'000;
  TBankSweep sweep(StartOn(model, rigHz));
  SMeter meter(loop, MeterOptions{}, seed, static_cast<uint8_t>(sweep.Start().LineByte), rigHz);
  testkit::TSweepRig rig;
  rig.Tune = [&](int32_t byte, int64_t hz, double ms) {
    meter.Tune(static_cast<uint8_t>(byte), hz, ms);
  };
  rig.Read = [&](double ms) -> std::optional<double> { return meter.Read(ms); };
  rig.ReadMs = ReadMs;
  rig.SetMs = SetMs;
  rig.PttMs = PttMs;
  const testkit::TSweepRun run = testkit::DriveSweep(sweep, rig);
  TMeasurement measurement{run.Outcome,      sweep.Measured(),   {},
                           run.Ms,           sweep.ReadsTaken(), sweep.Start().Targets.size(),
                           run.Faults.size()};
  for (const TSweepResult& result : sweep.Results())
    if (result.Skipped) measurement.Skipped.push_back(*result.Skipped);
  return measurement;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (const double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

void PrintFigures(std::FILE* out, const char* name, int32_t diameterCm, bool judgeCalc) {
  const TAntennaParameters model = LoopOf(diameterCm);
  std::vector<double> errorsHz, relative, pulls, durationsS, reads;
  int pinned = 0, within = 0, faults = 0, bytes = 0, calcBest = 0, calcJudged = 0;
  std::vector<double> excessHz;
  std::array<int, 5> skips{};
  for (int seed = 1; seed <= BankCount; ++seed) {
    const TrueLoop loop(model, ErrorsOf(static_cast<uint64_t>(seed)));
    const TMeasurement m = Measure(model, loop, static_cast<uint64_t>(seed));
    pinned += m.Outcome == TSweepOutcome::Pinned;
    faults += static_cast<int>(m.Faults);
    durationsS.push_back(m.Ms / 1000);
    reads.push_back(m.Reads);
    bytes += static_cast<int>(m.Measured.size());
    for (const TSweepSkip skip : m.Skipped) ++skips.at(static_cast<size_t>(skip));
    for (const TMeasuredResonance& r : m.Measured) {
      const double truth = loop.ResonanceHz(static_cast<uint8_t>(r.Byte));
      const double error = std::abs(r.FrequencyHz - truth);
      errorsHz.push_back(error);
      relative.push_back(error / truth);
      pulls.push_back(error / r.UncertaintyHz);
      within += error <= 1000 || error / truth <= 2e-4;
    }
    if (!judgeCalc) continue;
    // zetl calc's byte: the fit of the measured bytes alone, at each frequency the bank reaches.
    const double inductance = LoopInductance(model);
    const TCalibrationFit fit = FitCalibration(
        {}, TBankPrior{inductance, model.ParasiticCapacitance * model.CapacitanceUnitFactor},
        m.Measured);
    for (int i = 0; i < CalcFrequencies; ++i) {
      const double f = CalcFromHz * std::pow(CalcToHz / CalcFromHz, i / (CalcFrequencies - 1.0));
      const uint8_t best = loop.BestByte(f);
      if (loop.ResonanceHz(255) > f * 1.001) continue;  // beyond the bank's reach
      ++calcJudged;
      const int32_t byte = fit.Usable() ? CalibratedByte(fit, f).Byte : -1;
      calcBest += byte == best;
      if (byte >= 0)
        excessHz.push_back(std::abs(loop.ResonanceHz(static_cast<uint8_t>(byte)) - f) -
                           std::abs(loop.ResonanceHz(best) - f));
    }
  }
  std::fprintf(out, "%s, %d banks (seed 1..%d), settle %d ms, read %.0f ms, set %.0f ms:\n", name,
               BankCount, BankCount, SettleMs, ReadMs, SetMs);
  std::fprintf(out,
               "  measured %d of %d planned bytes; every step pinned on %d of %d banks; "
               "interlock faults %d\n",
               bytes, BankCount * 9, pinned, BankCount, faults);
  std::fprintf(out, "  skipped:");
  for (size_t i = 0; i < skips.size(); ++i)
    std::fprintf(out, " %s %d", std::string(SkipWord(static_cast<TSweepSkip>(i))).c_str(),
                 skips[i]);
  std::fprintf(out, "\n");
  std::fprintf(out,
               "  error against the truth: mean %.0f Hz, 95 %% %.0f Hz, worst %.0f Hz; "
               "relative mean %.4f %%, worst %.4f %%\n",
               Mean(errorsHz), Percentile(errorsHz, 0.95), Percentile(errorsHz, 1.0),
               100 * Mean(relative), 100 * Percentile(relative, 1.0));
  std::fprintf(out,
               "  within 1 kHz or 0.02 %%: %d of %zu; error over the stated uncertainty: "
               "median %.2f, 95 %% %.2f\n",
               within, errorsHz.size(), Percentile(pulls, 0.5), Percentile(pulls, 0.95));
  std::fprintf(out,
               "  virtual duration: mean %.1f s, worst %.1f s; reads per measurement: mean %.0f, "
               "worst %.0f\n",
               Mean(durationsS), Percentile(durationsS, 1.0), Mean(reads), Percentile(reads, 1.0));
  if (judgeCalc)
    std::fprintf(out,
                 "  zetl calc on the measured bytes alone, %d frequencies %.1f-%.0f MHz per bank: "
                 "truly best byte %d of %d (%.1f of 20), excess offset mean %.0f Hz, worst %.0f "
                 "Hz\n",
                 CalcFrequencies, CalcFromHz / 1e6, CalcToHz / 1e6, calcBest, calcJudged,
                 20.0 * calcBest / std::max(1, calcJudged), Mean(excessHz),
                 Percentile(excessHz, 1.0));
  std::fprintf(out, "\n");
}

// The machine's own work for one measurement of one bank, the meter's model included.
void BM_MeasureOneBank(benchmark::State& state) {
  const TAntennaParameters model = LoopOf(47);
  const TrueLoop loop(model, ErrorsOf(1));
  for (auto _ : state) benchmark::DoNotOptimize(Measure(model, loop, 1).Measured.size());
}
BENCHMARK(BM_MeasureOneBank)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zetl::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zetl::bench::PrintFigures(stdout, "47 cm loop (reaches down to about 4.1 MHz)", 47, false);
  zetl::bench::PrintFigures(stdout, "1 m loop", 100, true);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
