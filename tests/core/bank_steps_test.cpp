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
// logarithmic scale from the bank's byte 250 (about 4.1 MHz: 80 m lies beyond it) to highestHz.
struct TSimulation {
  TTrueBank Bank;
  std::vector<TCalibrationPoint> Points;
  std::vector<double> OtherHz;

  explicit TSimulation(const TBankCase& c, double highestHz = 14.35e6) {
    std::mt19937 random(c.Seed);
    std::uniform_real_distribution<double> spread(-1, 1);
    const TAntennaParameters model = DefaultParameters();
    Bank.InductanceH = LoopInductance(model) * (1 + c.InductanceOff);
    Bank.FixedCapacitanceF = model.ParasiticCapacitance * model.CapacitanceUnitFactor + c.FixedOffF;
    const TBankSteps nominal = NominalSteps();
    for (int32_t k = 0; k < BankStepCount; ++k)
      Bank.StepsF[k] = nominal[k] * (1 + 0.05 * spread(random)) + 1 * pF;
    const double lowest = Bank.ResonanceHz(250);
    std::uniform_real_distribution<double> where(0, 1);
    const auto frequency = [&] {
      return std::round(lowest * std::pow(highestHz / lowest, where(random)));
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

// The figures of the README's calibration section, up to the top of the 20 m band and of the
// 10 m band; what each asserts holds for every bank.
class SimulatedBankTest : public testing::TestWithParam<double> {};

TEST_P(SimulatedBankTest, FittedStepsFindTheTrulyBestBytesFarMoreOftenThanTheLine) {
  const double modelInductanceH = LoopInductance(DefaultParameters());
  const std::vector<TBankCase> cases{{1, 0.03, 0},        {2, 0.03, 0}, {3, -0.03, 0},
                                     {4, 0.03, 5 * pF},   {5, 0.03, 0}, {6, 0.03, 0},
                                     {7, -0.03, 10 * pF}, {8, 0.03, 0}};
  TScore steps;
  TScore line;
  for (const TBankCase& c : cases) {
    const TSimulation simulation(c, GetParam());
    const TCalibrationFit fit = FitCalibration(simulation.Points, modelInductanceH);
    ASSERT_TRUE(fit.Usable()) << c.Seed;
    TScore one;
    simulation.Add(fit, one);
    TScore oneLine;
    simulation.Add(FitCalibrationLine(simulation.Points, modelInductanceH), oneLine);
    std::printf("bank %u: steps %d of 20, mean excess %.0f Hz; line %d of 20, mean %.0f Hz\n",
                c.Seed, one.BestBytes, one.ExcessHz / 20, oneLine.BestBytes, oneLine.ExcessHz / 20);
    EXPECT_GE(one.BestBytes, oneLine.BestBytes) << c.Seed;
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
  EXPECT_LE(steps.ExcessHz, 0.35 * line.ExcessHz);
}

INSTANTIATE_TEST_SUITE_P(Calibration, SimulatedBankTest, testing::Values(14.35e6, 29.7e6),
                         [](const auto& row) { return row.param < 20e6 ? "To20m" : "To10m"; });

// With one or two points nothing says what the steps are: the bytes are the line's.
TEST(SimulatedBankLineTest, OneOrTwoPointsGiveTheLinesBytes) {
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

// A point at fault is marked and left out: the others fit as if it had never been measured, and
// points that today's line takes never leave the calibration unusable.
struct TBadPointCase {
  const char* Name;
  double FrequencyFactor;  // the bad point's frequency over the first point's
  int32_t ByteOff;         // its byte less the truly best byte there
  int32_t ByteFlip;        // bits flipped in that byte
  TCalibrationFit::TPointProblem Problem;
  TCalibrationFit::TPointProblem OrProblem;  // whether it contradicts depends on the bank
};

class BadPointTest : public testing::TestWithParam<TBadPointCase> {};

TEST_P(BadPointTest, IsMarkedAndLeftOutAndTheOthersStillFit) {
  const TBadPointCase& c = GetParam();
  const double modelInductanceH = LoopInductance(DefaultParameters());
  for (const unsigned seed : {1U, 2U, 3U, 4U}) {
    TSimulation simulation(TBankCase{seed, 0.03, 0});
    const TCalibrationFit good = FitCalibration(simulation.Points, modelInductanceH);
    ASSERT_TRUE(good.Usable());
    ASSERT_TRUE(good.PointProblems.empty());
    const double f =
        std::round(static_cast<double>(simulation.Points.front().FrequencyHz) * c.FrequencyFactor);
    const int32_t bad = (simulation.Bank.BestByte(f) + c.ByteOff) ^ c.ByteFlip;
    ASSERT_GE(bad, 0);
    ASSERT_LE(bad, HighestControlByte);
    std::vector<TCalibrationPoint> points = simulation.Points;
    points.insert(points.begin() + 5, {static_cast<int64_t>(f), bad});

    const TCalibrationFit fit = FitCalibration(points, modelInductanceH);
    ASSERT_TRUE(fit.Usable()) << seed;
    ASSERT_EQ(fit.PointProblems.size(), points.size()) << seed;
    for (size_t i = 0; i < points.size(); ++i) {
      if (i != 5) {
        EXPECT_EQ(fit.PointProblems[i], TCalibrationFit::TPointProblem::None) << seed;
      }
    }
    EXPECT_TRUE(fit.PointProblems[5] == c.Problem || fit.PointProblems[5] == c.OrProblem) << seed;
    ASSERT_TRUE(fit.StepsF.has_value());
    for (int32_t k = 0; k < BankStepCount; ++k)
      EXPECT_DOUBLE_EQ((*fit.StepsF)[k], (*good.StepsF)[k]) << seed << " step " << k;
    EXPECT_DOUBLE_EQ(fit.RmsErrorHz, good.RmsErrorHz) << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calibration, BadPointTest,
    testing::Values(
        // The same frequency, give or take a few hertz, with a byte 128 steps away.
        TBadPointCase{"FarByteAtAlmostTheSameFrequency", 1.000001, 0, 0x80,
                      TCalibrationFit::TPointProblem::Contradicting,
                      TCalibrationFit::TPointProblem::Contradicting},
        // A slip of the hand: a few steps off the best byte.
        TBadPointCase{"AFewStepsOff", 1.2, 8, 0, TCalibrationFit::TPointProblem::FarOff,
                      TCalibrationFit::TPointProblem::Contradicting}),
    [](const auto& row) { return std::string(row.param.Name); });

// Six steps off at byte 240, where no other point lies near enough in its bits to contradict it,
// but the steps the others pin leave it far off.
TEST(BadPointTest, FarOffTheOthersStepsIsMarkedAndLeftOut) {
  const double modelInductanceH = LoopInductance(DefaultParameters());
  // The model's own loop at nine bytes, each frequency its byte's resonance.
  std::vector<TCalibrationPoint> points{{5971766, 118}, {4552980, 203}, {4917781, 174},
                                        {4821748, 181}, {5646208, 132}, {5522100, 138},
                                        {9363177, 48},  {4249774, 233}, {4393550, 218}};
  const TCalibrationFit good = FitCalibration(points, modelInductanceH);
  points.push_back({4187340, 246});
  const TCalibrationFit fit = FitCalibration(points, modelInductanceH);
  ASSERT_TRUE(fit.Usable());
  std::vector<TCalibrationFit::TPointProblem> expected(points.size(),
                                                       TCalibrationFit::TPointProblem::None);
  expected.back() = TCalibrationFit::TPointProblem::FarOff;
  EXPECT_EQ(fit.PointProblems, expected);
  ASSERT_TRUE(fit.StepsF && good.StepsF);
  EXPECT_EQ(*fit.StepsF, *good.StepsF);
}

// Where the others leave too few points for the steps, the line through them is kept.
TEST(BadPointTest, WithTooFewPointsLeftTheLineThroughThemIsKept) {
  const double modelInductanceH = LoopInductance(DefaultParameters());
  // No bank's steps give 30 and 29 MHz one step apart and 3 MHz one step further.
  const std::vector<TCalibrationPoint> points{{30'000'000, 0}, {29'000'000, 1}, {3'000'000, 2}};
  const TCalibrationFit fit = FitCalibration(points, modelInductanceH);
  ASSERT_TRUE(fit.Usable());
  EXPECT_FALSE(fit.StepsF.has_value());
  EXPECT_EQ(fit.PointProblems,
            (std::vector{TCalibrationFit::TPointProblem::None, TCalibrationFit::TPointProblem::None,
                         TCalibrationFit::TPointProblem::Contradicting}));
  const TCalibrationFit line = FitCalibrationLine(std::span(points).first(2), modelInductanceH);
  EXPECT_EQ(fit.InductanceH, line.InductanceH);
  EXPECT_EQ(fit.FixedCapacitanceF, line.FixedCapacitanceF);
}

}  // namespace
}  // namespace zetl
