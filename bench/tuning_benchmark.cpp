// The calculation and the report as the program does them (extended precision, exact
// digits, operand checks) against the same formulas in plain double with the library's
// own number formatting. Prints the ratios after the usual table.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>
#include <string>

#include "memory_ini_file.h"
#include "ratio_reporter.h"
#include "report.h"
#include "settings.h"
#include "tuning.h"

namespace {

using zetl::TAntennaParameters;

// The parameter set as the program starts without a settings file.
TAntennaParameters DefaultParameters() {
  TAntennaParameters p;
  zetl::TPortDevices devices;
  // The profile passed in holds no keys, so p ends up with whatever FillParameters uses for absent
  // ones. The call also needs a device map, which is dropped here.
  zetl::FillParameters(zetl::TMemoryIniFile(), p, devices);
  return p;
}

const zetl::TReportSelectorTexts Selectors{"cm", "mm", "pF", "Měď"};

void BM_Calculate(benchmark::State& state) {
  TAntennaParameters p = DefaultParameters();
  for (auto _ : state) {
    // The factor here is 1, while PlainCalculate gets 1000000 for the same "7". The two take it in
    // different units, so the arguments must not be made equal.
    benchmark::DoNotOptimize(zetl::Calculate(p, "7", 1));
    benchmark::ClobberMemory();
  }
  // Checked once after the loop, so the test costs no measured time. 85 is 64 + 16 + 4 + 1, bits
  // 6, 4, 2 and 0.
  if (p.ControlByte != 85) state.SkipWithError("wrong control byte");
}
BENCHMARK(BM_Calculate);

// The same steps without extended precision, fault checks or the entry rules.
int PlainCalculate(TAntennaParameters& p, const char* entry, int32_t frequencyFactor) {
  constexpr double pi = std::numbers::pi;
  p.WireLength = p.LoopDiameter * pi * p.LoopUnitFactor;
  int32_t n = 0;
  const char* end = entry + std::char_traits<char>::length(entry);
  // Returns -1 when the entry doesn't start with a number or the frequency is outside the limits.
  // By then p already has a new WireLength, and in the second case a new Frequency. Digits
  // followed by other text pass, since only the error code is looked at.
  if (std::from_chars(entry, end, n).ec != std::errc{}) return -1;
  // Widened before multiplying: with a factor of 1000000, an entry of 2148 would already overflow
  // 32 bits.
  p.Frequency = static_cast<double>(int64_t{n} * frequencyFactor);
  if (p.Frequency > p.UpperFrequencyLimit || p.Frequency < p.LowerFrequencyLimit) return -1;
  const double f = p.Frequency;
  const double mu = p.RelativePermeability * p.VacuumPermeability;
  const double r = p.WireDiameter * p.WireUnitFactor / 2;
  p.SkinDepth = std::sqrt(2 / (2 * pi * f * mu * p.Conductivity));
  // The current is taken to flow in a surface layer, so the cross-section is the wire's
  // circumference times SkinDepth, which must be computed first.
  p.WireResistance = p.WireLength / (2 * pi * r * p.Conductivity * p.SkinDepth);
  const double a = p.LoopDiameter * p.LoopUnitFactor / 2;
  p.Inductance = (std::log(a * 8 / r) - 1.75) * (mu * a);
  // Resonance solved for the capacitance: C = 1 / ((2 pi f)^2 L).
  p.Capacitance = 1 / (f * f * 4 * pi * pi * p.Inductance);
  double remaining = p.Capacitance - p.ParasiticCapacitance * p.CapacitanceUnitFactor;
  int32_t controlByte = 0;
  // Greedy choice from the highest bit down: a weight that still fits is subtracted and its bit
  // set. For 85, bit 7 doesn't fit, bit 6 does (64), then bits 4, 2 and 0 add 16, 4 and 1. What is
  // left after bit 0 is dropped, and a negative start gives 0 with positive weights.
  for (int k = 7; k >= 0; --k) {
    const double weight = p.BankWeights[static_cast<size_t>(k)];
    if (remaining / weight >= 1) {
      remaining -= weight;
      controlByte += 1 << k;
    }
  }
  return p.ControlByte = controlByte;
}

void BM_CalculatePlainDouble(benchmark::State& state) {
  TAntennaParameters p = DefaultParameters();
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainCalculate(p, "7", 1000000));
    benchmark::ClobberMemory();
  }
  if (p.ControlByte != 85) state.SkipWithError("wrong control byte");
}
BENCHMARK(BM_CalculatePlainDouble);

TAntennaParameters CalculatedParameters() {
  TAntennaParameters p = DefaultParameters();
  // Done before the timed loops of the report benchmarks, so they measure formatting alone.
  zetl::Calculate(p, "7", 1);
  return p;
}

void BM_ReportLines(benchmark::State& state) {
  const TAntennaParameters p = CalculatedParameters();
  for (auto _ : state) benchmark::DoNotOptimize(zetl::ReportLines(p, Selectors, "."));
}
BENCHMARK(BM_ReportLines);

std::string PlainReal(double value) {
  std::array<char, 32> buffer{};
  // At most 22 characters for a finite value (sign, 15 digits, point, exponent such as e-308), so
  // the buffer also has room for the terminator.
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.15g", value);
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string PlainInteger(int32_t value) {
  std::array<char, 16> buffer{};
  // to_chars writes no terminator, so the returned pointer marks the end. The longest value,
  // -2147483648, takes 11 of the 16 characters.
  return std::string(buffer.data(),
                     std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr);
}

// The same lines with the labels already padded and the C library's %.15g.
std::array<std::string, zetl::ReportLineCount> PlainReportLines(const TAntennaParameters& p) {
  // Labels are padded to 28 characters, not bytes: accented letters take more than one byte in
  // UTF-8. Too few entries would still compile and leave empty strings at the end.
  return {
      "Zadaná frekvence:           " + PlainReal(p.Frequency) + " Hz",
      "",
      "Parametry antény:",
      "",
      "     Průměr cívky:          " + PlainInteger(p.LoopDiameter) + Selectors.LoopUnit,
      "     Průměr vodiče:         " + PlainInteger(p.WireDiameter) + Selectors.WireUnit,
      "     Počet závitů:          " + PlainInteger(p.TurnCount),
      "     Parazitní kapacita:    " + PlainReal(p.ParasiticCapacitance) +
          Selectors.CapacitanceUnit,
      "",
      "Materiál:                   " + Selectors.Material,
      "     ur:                    " + PlainReal(p.RelativePermeability),
      "     u0:                    " + PlainReal(p.VacuumPermeability) + "  H.m-1",
      "     Konduktivita:          " + PlainReal(p.Conductivity) + "  S.m-1",
      "",
      "Výpočet:",
      "",
      "     Délka vodiče:          " + PlainReal(p.WireLength) + "  m",
      "     Hloubka vniku:         " + PlainReal(p.SkinDepth),
      "     Odpor vodiče:          " + PlainReal(p.WireResistance) + "  Ohm",
      "     Indukčnost:            " + PlainReal(p.Inductance) + "  H",
      "     Kapacita:              " + PlainReal(p.Capacitance) + "  F",
      "",
  };
}

void BM_ReportLinesPlain(benchmark::State& state) {
  const TAntennaParameters p = CalculatedParameters();
  for (auto _ : state) benchmark::DoNotOptimize(PlainReportLines(p));
}
BENCHMARK(BM_ReportLinesPlain);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Both ratios use CPU time and put the program first, so 2 means it needs twice the time of the
  // plain version.
  reporter.PrintRatio("calculation", "BM_Calculate", "BM_CalculatePlainDouble", "cpu");
  reporter.PrintRatio("report", "BM_ReportLines", "BM_ReportLinesPlain", "cpu");
  return 0;
}
