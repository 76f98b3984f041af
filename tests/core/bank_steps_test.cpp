// The calibration's fitted steps against simulated banks whose every capacitor is its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "calibration.h"
#include "default_parameters.h"
#include "tuning.h"

namespace zetl {
namespace {

using testing_support::DefaultParameters;

constexpr double pF = 1e-12;

// A real loop, unknown to the program: each step's own capacitance, and the byte an operator
// finds best anywhere by trying all 256.
struct TTrueBank {
  double InductanceH = 0;
  double FixedCapacitanceF = 0;
  TBankSteps StepsF{};

  double ResonanceHz(int32_t byte) const {
    double c = FixedCapacitanceF;
    for (int32_t k = 0; k < BankStepCount; ++k)
      if ((byte >> k) & 1) c += StepsF[k];
    return 1 / (2 * std::numbers::pi * std::sqrt(InductanceH * c));
  }
  int32_t BestByte(double frequencyHz) const {
    int32_t best = 0;
    for (int32_t byte = 1; byte <= HighestControlByte; ++byte)
      if (std::fabs(ResonanceHz(byte) - frequencyHz) < std::fabs(ResonanceHz(best) - frequencyHz))
        best = byte;
    return best;
  }
  // How much further from frequencyHz byte resonates than the best byte does.
  double ExcessHz(int32_t byte, double frequencyHz) const {
    return std::fabs(ResonanceHz(byte) - frequencyHz) -
           std::fabs(ResonanceHz(BestByte(frequencyHz)) - frequencyHz);
  }
};

struct TBankCase {
  unsigned Seed;
  double InductanceOff;  // the real inductance over the model's, less one
  double FixedOffF;      // the real fixed capacitance beside the model's base capacitance
};

struct TScore {
  int32_t BestBytes = 0;
  double ExcessHz = 0;  // summed
  double WorstExcessHz = 0;
};

// Each capacitor within 5 % of its value and 1 pF of stray on each relay; twelve points, each
// the truly best byte at its frequency, and twenty other frequencies, all spread evenly on a
// logarithmic scale from the bank's byte 250 to the top of the 20 m band.
struct TSimulation {
  TTrueBank Bank;
  std::vector<TCalibrationPoint> Points;
  std::vector<double> OtherHz;

  explicit TSimulation(const TBankCase& c) {
    std::mt19937 random(c.Seed);
    std::uniform_real_distribution<double> spread(-1, 1);
    const TAntennaParameters model = DefaultParameters();
    Bank.InductanceH = LoopInductance(model) * (1 + c.InductanceOff);
    Bank.FixedCapacitanceF = model.ParasiticCapacitance * model.CapacitanceUnitFactor + c.FixedOffF;
    const TBankSteps nominal = NominalSteps();
    for (int32_t k = 0; k < BankStepCount; ++k)
      Bank.StepsF[k] = nominal[k] * (1 + 0.05 * spread(random)) + 1 * pF;
    const double lowest = Bank.ResonanceHz(250);
    const double highest = 14.35e6;
    std::uniform_real_distribution<double> where(0, 1);
    const auto frequency = [&] {
      return std::round(lowest * std::pow(highest / lowest, where(random)));
    };
    for (int32_t i = 0; i < 12; ++i) {
      const double f = frequency();
      Points.push_back({static_cast<int64_t>(f), Bank.BestByte(f)});
    }
    for (int32_t i = 0; i < 20; ++i) OtherHz.push_back(frequency());
  }

  void Add(const TCalibrationFit& fit, TScore& score) const {
    for (const double f : OtherHz) {
      const TCalibratedByte byte = CalibratedByte(fit, f);
      EXPECT_TRUE(byte.InBankRange) << f;
      if (byte.Byte == Bank.BestByte(f)) ++score.BestBytes;
      const double excess = Bank.ExcessHz(byte.Byte, f);
      score.ExcessHz += excess;
      score.WorstExcessHz = std::max(score.WorstExcessHz, excess);
    }
  }
};

// The figures of the README's calibration section.
TEST(SimulatedBankTest, FittedStepsFindTheTrulyBestBytesFarMoreOftenThanTheLine) {
  const double modelInductanceH = LoopInductance(DefaultParameters());
  const std::vector<TBankCase> cases{{1, 0.03, 0},        {2, 0.03, 0}, {3, -0.03, 0},
                                     {4, 0.03, 5 * pF},   {5, 0.03, 0}, {6, 0.03, 0},
                                     {7, -0.03, 10 * pF}, {8, 0.03, 0}};
  TScore steps;
  TScore line;
  for (const TBankCase& c : cases) {
    const TSimulation simulation(c);
    const TCalibrationFit fit = FitCalibration(simulation.Points, modelInductanceH);
    ASSERT_TRUE(fit.Usable()) << c.Seed;
    TScore one;
    simulation.Add(fit, one);
    TScore oneLine;
    simulation.Add(FitCalibrationLine(simulation.Points, modelInductanceH), oneLine);
    std::printf("bank %u: steps %d of 20, mean excess %.0f Hz; line %d of 20, mean %.0f Hz\n",
                c.Seed, one.BestBytes, one.ExcessHz / 20, oneLine.BestBytes, oneLine.ExcessHz / 20);
    simulation.Add(fit, steps);
    simulation.Add(FitCalibrationLine(simulation.Points, modelInductanceH), line);
  }
  const double others = 20.0 * static_cast<double>(cases.size());
  std::printf(
      "all: steps %d of %.0f, mean %.0f Hz, worst %.0f Hz; line %d, mean %.0f Hz, worst %.0f Hz\n",
      steps.BestBytes, others, steps.ExcessHz / others, steps.WorstExcessHz, line.BestBytes,
      line.ExcessHz / others, line.WorstExcessHz);
  EXPECT_GE(steps.BestBytes, 0.55 * others);
  EXPECT_GE(steps.BestBytes, 1.5 * line.BestBytes);
  EXPECT_LE(steps.ExcessHz, 0.3 * line.ExcessHz);
}

// With one or two points nothing says what the steps are: the bytes are the line's.
TEST(SimulatedBankTest, OneOrTwoPointsGiveTheLinesBytes) {
  const double modelInductanceH = LoopInductance(DefaultParameters());
  const TSimulation simulation(TBankCase{1, 0.03, 0});
  for (const size_t count : {1U, 2U}) {
    const std::span<const TCalibrationPoint> points(simulation.Points.data(), count);
    const TCalibrationFit fit = FitCalibration(points, modelInductanceH);
    const TCalibrationFit line = FitCalibrationLine(points, modelInductanceH);
    ASSERT_TRUE(fit.Usable());
    EXPECT_FALSE(fit.StepsF.has_value());
    for (double f = 3e6; f < 30e6; f *= 1.0007) {
      const TCalibratedByte byte = CalibratedByte(fit, f);
      const TCalibratedByte lineByte = CalibratedByte(line, f);
      ASSERT_EQ(byte.Byte, lineByte.Byte) << f;
      ASSERT_EQ(byte.InBankRange, lineByte.InBankRange) << f;
    }
  }
}

// Bad points are marked one by one and refuse the fit, so that no bent fit tunes every band.
struct TBadPointCase {
  const char* Name;
  TCalibrationPoint Bad;
  TCalibrationFit::TProblem Problem;
  TCalibrationFit::TPointProblem PointProblem;
};

class BadPointTest : public testing::TestWithParam<TBadPointCase> {};

TEST_P(BadPointTest, IsMarkedAndRefusesTheFit) {
  const TBadPointCase& c = GetParam();
  TSimulation simulation(TBankCase{2, 0.03, 0});
  // With a byte c.Bad.Byte steps off the best at a fresh frequency, or with bit 7 flipped a few
  // hertz from the first point when that is 0.
  const TCalibrationPoint first = simulation.Points.front();
  const double fresh = std::round(static_cast<double>(first.FrequencyHz) * 1.2);
  simulation.Points.push_back(
      c.Bad.Byte == 0 ? TCalibrationPoint{first.FrequencyHz + 3, first.Byte ^ 0x80}
                      : TCalibrationPoint{static_cast<int64_t>(fresh),
                                          simulation.Bank.BestByte(fresh) + c.Bad.Byte});
  const double modelInductanceH = LoopInductance(DefaultParameters());
  const TCalibrationFit fit = FitCalibration(simulation.Points, modelInductanceH);
  EXPECT_EQ(fit.Problem, c.Problem);
  ASSERT_EQ(fit.PointProblems.size(), simulation.Points.size());
  EXPECT_EQ(fit.PointProblems.back(), c.PointProblem);
  EXPECT_FALSE(CalibratedResonanceHz(fit, 100).has_value());
  // The good points alone fit, and none of them is marked.
  simulation.Points.pop_back();
  const TCalibrationFit good = FitCalibration(simulation.Points, modelInductanceH);
  EXPECT_TRUE(good.Usable());
  EXPECT_TRUE(good.PointProblems.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Calibration, BadPointTest,
    testing::Values(
        // A few hertz from another point's frequency, with a byte 128 steps away.
        TBadPointCase{"FarByteAtAlmostTheSameFrequency",
                      {0, 0},
                      TCalibrationFit::TProblem::Contradicting,
                      TCalibrationFit::TPointProblem::Contradicting}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace zetl
