// The calibration's fitted steps against simulated banks whose every capacitor is its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "calibration.h"
#include "default_parameters.h"
#include "resonance_search.h"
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

// Banks 1 to 64: L 3 % above or below the model's, the fixed capacitance 0 to 9 pF above it.
std::vector<TBankCase> Banks() {
  std::vector<TBankCase> banks;
  for (unsigned seed = 1; seed <= 64; ++seed)
    banks.push_back({seed, seed % 3 == 0 ? -0.03 : 0.03, (seed % 4) * 3 * pF});
  return banks;
}

// What the program draws the fit toward: the geometry's inductance and the operator's fixed
// capacitance.
TBankPrior ModelPrior(const TAntennaParameters& model = DefaultParameters()) {
  return {LoopInductance(model), model.ParasiticCapacitance * model.CapacitanceUnitFactor};
}

// The real loop beside a model: each capacitor within 5 % of its value and 1 pF of stray on
// each relay.
TTrueBank RandomBank(const TBankCase& c, const TAntennaParameters& model, std::mt19937& random) {
  std::uniform_real_distribution<double> tolerance(-1, 1);
  TTrueBank bank;
  bank.InductanceH = LoopInductance(model) * (1 + c.InductanceOff);
  bank.FixedCapacitanceF = model.ParasiticCapacitance * model.CapacitanceUnitFactor + c.FixedOffF;
  const TBankSteps nominal = NominalSteps();
  for (int32_t k = 0; k < BankStepCount; ++k)
    bank.StepsF[k] = nominal[k] * (1 + 0.05 * tolerance(random)) + 1 * pF;
  return bank;
}

// Where the calibration points and the other frequencies lie.
struct TSpread {
  const char* Name;
  // Anywhere on a logarithmic scale from the bank's byte 250 (about 4.1 MHz: 80 m lies beyond
  // it) to HighestHz ...
  double HighestHz = 0;
  // ... or in the amateur bands the loop reaches, the points three to a band.
  bool Bands = false;
};

struct TScore {
  int32_t BestBytes = 0;
  int32_t OutOfRange = 0;  // frequencies the fit puts beyond the bank, all within the true one
  double ExcessHz = 0;     // summed
  double WorstExcessHz = 0;
  // A search's first window: whether it holds the truly best byte, and its span summed, with
  // the calibration and with the model alone.
  int32_t Covered = 0;
  double SpanSteps = 0;
  double ModelSpanSteps = 0;
};

// Each capacitor within 5 % of its value and 1 pF of stray on each relay; twelve points, each
// the truly best byte at its frequency, and twenty other frequencies.
struct TSimulation {
  TTrueBank Bank;
  std::vector<TCalibrationPoint> Points;
  std::vector<double> OtherHz;

  explicit TSimulation(const TBankCase& c, const TSpread& spread = {"To20m", 14.35e6}) {
    std::mt19937 random(c.Seed);
    Bank = RandomBank(c, DefaultParameters(), random);

    std::uniform_real_distribution<double> where(0, 1);
    const double lowest = Bank.ResonanceHz(250);
    // 60, 40, 30 and 20 m.
    constexpr double bands[][2]{
        {5.3515e6, 5.3665e6}, {7.0e6, 7.2e6}, {10.1e6, 10.15e6}, {14.0e6, 14.35e6}};
    std::uniform_int_distribution<size_t> anyBand(0, std::size(bands) - 1);
    const auto frequency = [&](size_t band) {
      if (!spread.Bands)
        return std::round(lowest * std::pow(spread.HighestHz / lowest, where(random)));
      return std::round(bands[band][0] + (bands[band][1] - bands[band][0]) * where(random));
    };
    for (size_t i = 0; i < 12; ++i) {
      const double f = frequency(i % std::size(bands));
      Points.push_back({static_cast<int64_t>(f), Bank.BestByte(f)});
    }
    for (int32_t i = 0; i < 20; ++i) OtherHz.push_back(frequency(anyBand(random)));
  }

  void Add(const TCalibrationFit& fit, TScore& score) const {
    for (const double f : OtherHz) {
      const TCalibratedByte byte = CalibratedByte(fit, f);
      if (!byte.InBankRange) ++score.OutOfRange;
      if (byte.Byte == Bank.BestByte(f)) ++score.BestBytes;
      const double excess = Bank.ExcessHz(byte.Byte, f);
      score.ExcessHz += excess;
      score.WorstExcessHz = std::max(score.WorstExcessHz, excess);

      const double modelInductanceH = LoopInductance(DefaultParameters());
      const int32_t modelSpan = DefaultSearchSpan(f, modelInductanceH);
      const int32_t span = CalibratedSearchSpan(fit, f);
      if (std::abs(byte.Byte - Bank.BestByte(f)) <= span) ++score.Covered;
      score.SpanSteps += span;
      score.ModelSpanSteps += modelSpan;
    }
  }
};

// The figures of the README's calibration section.
class SimulatedBankTest : public testing::TestWithParam<TSpread> {};

TEST_P(SimulatedBankTest, FittedStepsFindTheTrulyBestBytesFarMoreOftenThanTheLine) {
  const double modelInductanceH = LoopInductance(DefaultParameters());
  const std::vector<TBankCase> banks = Banks();
  TScore steps;
  TScore line;
  int32_t fewestBestBytes = 20;
  for (const TBankCase& c : banks) {
    const TSimulation simulation(c, GetParam());
    const TCalibrationFit fit = FitCalibration(simulation.Points, ModelPrior());
    ASSERT_TRUE(fit.Usable()) << c.Seed;
    TScore one;
    simulation.Add(fit, one);
    TScore oneLine;
    simulation.Add(FitCalibrationLine(simulation.Points, modelInductanceH), oneLine);
    fewestBestBytes = std::min(fewestBestBytes, one.BestBytes);
    steps.BestBytes += one.BestBytes;
    steps.OutOfRange += one.OutOfRange;
    steps.ExcessHz += one.ExcessHz;
    steps.WorstExcessHz = std::max(steps.WorstExcessHz, one.WorstExcessHz);
    steps.Covered += one.Covered;
    steps.SpanSteps += one.SpanSteps;
    steps.ModelSpanSteps += one.ModelSpanSteps;
    line.BestBytes += oneLine.BestBytes;
    line.ExcessHz += oneLine.ExcessHz;
    line.WorstExcessHz = std::max(line.WorstExcessHz, oneLine.WorstExcessHz);
  }
  const double others = 20.0 * static_cast<double>(banks.size());
  std::printf(
      "%s: steps %.1f of 20 (fewest %d), mean %.1f kHz, worst %.0f kHz; line %.1f of 20, mean "
      "%.1f kHz, worst %.0f kHz\n",
      GetParam().Name, 20 * steps.BestBytes / others, fewestBestBytes,
      steps.ExcessHz / others / 1e3, steps.WorstExcessHz / 1e3, 20 * line.BestBytes / others,
      line.ExcessHz / others / 1e3, line.WorstExcessHz / 1e3);
  std::printf(
      "%s: the search's first span %.1f steps either side (without the calibration %.1f), "
      "holding the truly best byte at %d of %.0f\n",
      GetParam().Name, steps.SpanSteps / others, steps.ModelSpanSteps / others, steps.Covered,
      others);
  EXPECT_EQ(steps.OutOfRange, 0);
  EXPECT_GE(steps.Covered, 0.99 * others);
  EXPECT_LE(steps.SpanSteps, 0.6 * steps.ModelSpanSteps);
  EXPECT_GE(steps.BestBytes, 0.65 * others);
  EXPECT_GE(steps.BestBytes, 1.5 * line.BestBytes);
  EXPECT_LE(steps.ExcessHz, 0.35 * line.ExcessHz);
  if (GetParam().Bands) {
    // The bar the bank model was built to: points on the bands the operator uses give the
    // truly best byte at 13 of 20 other frequencies there, within 5 kHz of it on average.
    EXPECT_GE(steps.BestBytes, 13 * others / 20);
    EXPECT_LE(steps.ExcessHz / others, 5e3);
  }
}

INSTANTIATE_TEST_SUITE_P(Calibration, SimulatedBankTest,
                         testing::Values(TSpread{"Bands", 0, true}, TSpread{"To20m", 14.35e6},
                                         TSpread{"To10m", 29.7e6}),
                         [](const auto& row) { return std::string(row.param.Name); });

// From three points on the steps replace the line: over the banks they find the truly best byte
// at least as often as the line, and land nearer it, however few the points and wherever they lie.
TEST(SimulatedBankLineTest, FewPointsDoNoWorseThanTheLine) {
  const double modelInductanceH = LoopInductance(DefaultParameters());
  for (const TSpread& spread : {TSpread{"Bands", 0, true}, TSpread{"To20m", 14.35e6}}) {
    for (const size_t count : {3U, 4U, 6U, 8U}) {
      SCOPED_TRACE(std::string(spread.Name) + ", points: " + std::to_string(count));
      TScore steps;
      TScore line;
      for (const TBankCase& c : Banks()) {
        const TSimulation simulation(c, spread);
        const std::span<const TCalibrationPoint> points(simulation.Points.data(), count);
        simulation.Add(FitCalibration(points, ModelPrior()), steps);
        simulation.Add(FitCalibrationLine(points, modelInductanceH), line);
      }
      EXPECT_GE(steps.BestBytes, line.BestBytes);
      EXPECT_LE(steps.ExcessHz, line.ExcessHz);
    }
  }
}

// How many steps byte lies from the truly best byte: how far the operator would have to trim.
double StepsOff(const TTrueBank& bank, int32_t byte, double frequencyHz) {
  return std::abs(byte - bank.BestByte(frequencyHz));
}

// A few points on one band pin the loop there and leave the rest near the model: beyond their
// span the calibrated byte is never more than a step further from the best than the model's,
// on any bank, wherever the band.
TEST(SimulatedBankLineTest, FewPointsOnOneBandDoNoHarmBeyondIt) {
  const TBankPrior prior = ModelPrior();
  TCalibrationFit modelFit =
      FitCalibrationLine(std::vector<TCalibrationPoint>{{7'000'000, 80}}, prior.InductanceH);
  modelFit.FixedCapacitanceF = *prior.FixedCapacitanceF;
  constexpr double bands[][2]{{5.3515e6, 5.3665e6},
                              {7.0e6, 7.2e6},
                              {10.1e6, 10.15e6},
                              {14.0e6, 14.35e6},
                              {18.068e6, 18.168e6}};
  for (const size_t count : {2U, 3U, 4U}) {
    double worseSteps = 0;
    double calibratedOff = 0;
    double modelOff = 0;
    int32_t frequencies = 0;
    for (const TBankCase& c : Banks()) {
      const TSimulation simulation(c);
      const TTrueBank& bank = simulation.Bank;
      for (const auto& band : bands) {
        std::vector<TCalibrationPoint> points;
        for (size_t i = 0; i < count; ++i) {
          const double f = std::round(band[0] + (band[1] - band[0]) * static_cast<double>(i) /
                                                    static_cast<double>(count - 1));
          points.push_back({static_cast<int64_t>(f), bank.BestByte(f)});
        }
        const TCalibrationFit fit = FitCalibration(points, prior);
        ASSERT_TRUE(fit.Usable()) << c.Seed;
        for (double f = bank.ResonanceHz(250); f < 29.7e6; f *= 1.03) {
          if (f >= band[0] && f <= band[1]) continue;
          const double calibrated = StepsOff(bank, CalibratedByte(fit, f).Byte, f);
          const double modelSteps = StepsOff(bank, CalibratedByte(modelFit, f).Byte, f);
          if (calibrated - modelSteps > 1.0 + 1e-9 && std::getenv("ZETL_DEBUG_FIT"))
            std::printf(
                "seed %u band %.0f f %.0f cal %d model %d best %d off %.1f/%.1f C %.2f L %.4g\n",
                c.Seed, band[0], f, CalibratedByte(fit, f).Byte, CalibratedByte(modelFit, f).Byte,
                bank.BestByte(f), calibrated, modelSteps, fit.FixedCapacitanceF / pF,
                fit.InductanceH / prior.InductanceH);
          worseSteps = std::max(worseSteps, calibrated - modelSteps);
          calibratedOff += calibrated;
          modelOff += modelSteps;
          ++frequencies;
        }
      }
    }
    std::printf(
        "%zu points on one band: %.2f steps off beyond it (the model %.2f), at worst %.1f "
        "steps more than the model\n",
        count, calibratedOff / frequencies, modelOff / frequencies, worseSteps);
    EXPECT_LE(worseSteps, 1.0 + 1e-9) << count << " points";
    EXPECT_LT(calibratedOff, modelOff) << count << " points";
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

// What the others leave stands as if the contradicting point had never been measured, however
// few: there the line through 30 and 29 MHz one step apart would give a loop of a third of the
// geometry's inductance; the fit stays near the model instead.
TEST(BadPointTest, TheFewPointsLeftFitAsIfAloneAndNearTheModel) {
  const TBankPrior prior = ModelPrior();
  // No bank's steps give 30 and 29 MHz one step apart and 3 MHz one step further.
  const std::vector<TCalibrationPoint> points{{30'000'000, 0}, {29'000'000, 1}, {3'000'000, 2}};
  const TCalibrationFit fit = FitCalibration(points, prior);
  ASSERT_TRUE(fit.Usable());
  EXPECT_EQ(fit.PointProblems,
            (std::vector{TCalibrationFit::TPointProblem::None, TCalibrationFit::TPointProblem::None,
                         TCalibrationFit::TPointProblem::Contradicting}));
  const TCalibrationFit alone = FitCalibration(std::span(points).first(2), prior);
  EXPECT_EQ(fit.InductanceH, alone.InductanceH);
  EXPECT_EQ(fit.FixedCapacitanceF, alone.FixedCapacitanceF);
  EXPECT_EQ(fit.StepsF, alone.StepsF);
  EXPECT_NEAR(fit.InductanceH / prior.InductanceH, 1, 0.25);
  EXPECT_LT(FitCalibrationLine(std::span(points).first(2), prior.InductanceH).InductanceH,
            0.4 * prior.InductanceH);
}

// ---- Measured resonances: a receiver sweep's figure for where a byte resonates ----

// The loop of that diameter, in centimetres, as the program models it.
TAntennaParameters LoopOf(int32_t diameterCm) {
  TAntennaParameters model = DefaultParameters();
  model.LoopDiameter = diameterCm;
  return model;
}

// A base byte and each of its bits flipped pin every step; byte 255 adds one more. Byte 24
// keeps every one of them at 24 pF or more, below 30 MHz on both loops.
constexpr int32_t MeasuredBase = 24;
std::vector<int32_t> PinningBytes() {
  std::vector<int32_t> bytes{MeasuredBase};
  for (int32_t k = 0; k < BankStepCount; ++k) bytes.push_back(MeasuredBase ^ (1 << k));
  bytes.push_back(HighestControlByte);
  return bytes;
}

// How a sweep's figure strays from the true resonance: a fraction of the frequency, or hertz.
struct TSweepNoise {
  const char* Name;
  int32_t LoopDiameterCm;
  double Relative = 0;
  double Hz = 0;

  double DeviationHz(double frequencyHz) const { return Relative * frequencyHz + Hz; }
};

// The bytes' true resonances, each off by the sweep's Gaussian noise and carrying its deviation.
std::vector<TMeasuredResonance> Measure(const TTrueBank& bank, std::span<const int32_t> bytes,
                                        const TSweepNoise& noise, std::mt19937& random) {
  std::normal_distribution<double> gauss(0, 1);
  std::vector<TMeasuredResonance> measured;
  for (const int32_t byte : bytes) {
    const double f = bank.ResonanceHz(byte);
    EXPECT_GE(f, 1.8e6) << byte;
    EXPECT_LE(f, 30e6) << byte;
    const double deviation = noise.DeviationHz(f);
    measured.push_back({byte, f + deviation * gauss(random), std::round(deviation)});
  }
  return measured;
}

// Twenty frequencies, on a logarithmic scale over the part of 3.5 to 20 MHz the bank reaches.
std::vector<double> Frequencies(const TTrueBank& bank, std::mt19937& random) {
  const double lowest = std::max(3.5e6, bank.ResonanceHz(HighestControlByte));
  const double highest = std::min(20e6, bank.ResonanceHz(0));
  std::uniform_real_distribution<double> where(0, 1);
  std::vector<double> frequencies;
  for (int32_t i = 0; i < 20; ++i)
    frequencies.push_back(std::round(lowest * std::pow(highest / lowest, where(random))));
  return frequencies;
}

struct TMeasuredScore {
  int32_t BestBytes = 0;
  double ExcessHz = 0;
  double UncertaintySteps = 0;  // the fit's own, at each frequency's byte
  int32_t Frequencies = 0;

  void Add(const TCalibrationFit& fit, const TTrueBank& bank, std::span<const double> hz) {
    for (const double f : hz) {
      const int32_t byte = CalibratedByte(fit, f).Byte;
      if (byte == bank.BestByte(f)) ++BestBytes;
      ExcessHz += bank.ExcessHz(byte, f);
      UncertaintySteps += FitUncertaintySteps(fit, f).value_or(99);
      ++Frequencies;
    }
  }
  double BestOf20() const { return 20.0 * BestBytes / Frequencies; }
  double MeanExcessHz() const { return ExcessHz / Frequencies; }
  double MeanUncertaintySteps() const { return UncertaintySteps / Frequencies; }
};

class MeasuredResonanceTest : public testing::TestWithParam<TSweepNoise> {};

// Ten measured bytes alone, no point at all, give the truly best byte almost everywhere the bank
// reaches, and the fit knows it is that sure: its play is a small fraction of a step, where
// twelve best-byte points leave it near half a step.
TEST_P(MeasuredResonanceTest, TenMeasuredBytesPinEveryStep) {
  const TSweepNoise& noise = GetParam();
  const TAntennaParameters model = LoopOf(noise.LoopDiameterCm);
  const std::vector<int32_t> bytes = PinningBytes();
  TMeasuredScore measured;
  TMeasuredScore points;
  for (const TBankCase& c : Banks()) {
    std::mt19937 random(c.Seed);
    const TTrueBank bank = RandomBank(c, model, random);
    const std::vector<TMeasuredResonance> resonances = Measure(bank, bytes, noise, random);
    const std::vector<double> hz = Frequencies(bank, random);
    const TCalibrationFit fit = FitCalibration({}, ModelPrior(model), resonances);
    ASSERT_TRUE(fit.Usable()) << c.Seed;
    EXPECT_TRUE(fit.MeasuredProblems.empty()) << c.Seed;
    ASSERT_EQ(fit.MeasuredResidualHz.size(), resonances.size());
    for (size_t i = 0; i < resonances.size(); ++i)
      EXPECT_LE(std::fabs(fit.MeasuredResidualHz[i]), 4 * resonances[i].UncertaintyHz) << c.Seed;
    // The measured span is the measurements'.
    EXPECT_EQ(fit.LowestPointHz, resonances.back().FrequencyHz);
    measured.Add(fit, bank, hz);

    std::vector<TCalibrationPoint> best;
    for (const double f : Frequencies(bank, random))
      if (best.size() < 12) best.push_back({static_cast<int64_t>(f), bank.BestByte(f)});
    points.Add(FitCalibration(best, ModelPrior(model)), bank, hz);
  }
  std::printf(
      "%s: measured %.2f of 20, mean excess %.0f Hz, play %.3f steps; 12 points %.1f of 20, "
      "%.0f Hz, play %.2f steps\n",
      noise.Name, measured.BestOf20(), measured.MeanExcessHz(), measured.MeanUncertaintySteps(),
      points.BestOf20(), points.MeanExcessHz(), points.MeanUncertaintySteps());
  EXPECT_GE(measured.BestOf20(), 19);
  EXPECT_LE(measured.MeanExcessHz(), 1e3);
  EXPECT_LE(measured.MeanUncertaintySteps(), 0.1);
  EXPECT_LT(measured.MeanUncertaintySteps(), points.MeanUncertaintySteps() / 3);
}

INSTANTIATE_TEST_SUITE_P(Calibration, MeasuredResonanceTest,
                         testing::Values(TSweepNoise{"Loop47cmRelative", 47, 2e-4, 0},
                                         TSweepNoise{"Loop47cmKilohertz", 47, 0, 1e3},
                                         TSweepNoise{"Loop1mRelative", 100, 2e-4, 0},
                                         TSweepNoise{"Loop1mKilohertz", 100, 0, 1e3}),
                         [](const auto& row) { return std::string(row.param.Name); });

// Where points and measurements disagree the measurements win: twenty points, every fourth a
// step off the best byte as a hurried operator leaves it, bend the fit no further than the
// sweep's play.
TEST(MeasuredResonanceMixTest, MeasurementsOutweighPointsAStepOff) {
  const TSweepNoise noise{"", 47, 2e-4, 0};
  const std::vector<int32_t> bytes = PinningBytes();
  TMeasuredScore score;
  for (const TBankCase& c : Banks()) {
    std::mt19937 random(c.Seed);
    const TTrueBank bank = RandomBank(c, DefaultParameters(), random);
    const std::vector<TMeasuredResonance> resonances = Measure(bank, bytes, noise, random);
    std::vector<TCalibrationPoint> points;
    for (const double f : Frequencies(bank, random))
      points.push_back({static_cast<int64_t>(f),
                        std::min(bank.BestByte(f) + (points.size() % 4 == 0 ? 1 : 0), 255)});
    const TCalibrationFit fit = FitCalibration(points, ModelPrior(), resonances);
    ASSERT_TRUE(fit.Usable()) << c.Seed;
    EXPECT_TRUE(fit.MeasuredProblems.empty()) << c.Seed;
    for (size_t i = 0; i < resonances.size(); ++i)
      EXPECT_LE(std::fabs(fit.MeasuredResidualHz[i]), 4 * resonances[i].UncertaintyHz) << c.Seed;
    score.Add(fit, bank, Frequencies(bank, random));
  }
  std::printf("measured beside points a step off: %.2f of 20, mean excess %.0f Hz\n",
              score.BestOf20(), score.MeanExcessHz());
  EXPECT_GE(score.BestOf20(), 19);
  EXPECT_LE(score.MeanExcessHz(), 1e3);
}

// A measurement that caught something else is named and left out, and the others fit as if it
// had never been taken: the fit stands on them, not bent toward it.
struct TBadMeasurementCase {
  const char* Name;
  double OffSteps;  // how far the bad measurement puts its byte's capacitance, in 4 pF steps
  bool WithPoints;  // beside the twelve best-byte points
};

class BadMeasurementTest : public testing::TestWithParam<TBadMeasurementCase> {};

TEST_P(BadMeasurementTest, IsNamedAndLeftOut) {
  const TBadMeasurementCase& bad = GetParam();
  const TSweepNoise noise{"", 47, 2e-4, 0};
  for (const unsigned seed : {1U, 2U, 3U, 4U, 5U, 6U}) {
    TSimulation simulation(TBankCase{seed, 0.03, 3 * pF});
    std::mt19937 random(seed);
    // Redundant enough to say which one is wrong: the pinning bytes and twenty more, one
    // measurement to a byte as the settings keep them.
    std::vector<int32_t> bytes = PinningBytes();
    std::uniform_int_distribution<int32_t> anyByte(8, HighestControlByte);
    while (bytes.size() < 30)
      if (const int32_t byte = anyByte(random);
          std::find(bytes.begin(), bytes.end(), byte) == bytes.end())
        bytes.push_back(byte);
    std::vector<TMeasuredResonance> resonances = Measure(simulation.Bank, bytes, noise, random);
    const std::vector<TCalibrationPoint> points =
        bad.WithPoints ? simulation.Points : std::vector<TCalibrationPoint>{};
    constexpr size_t at = 12;
    std::vector<TMeasuredResonance> others = resonances;
    others.erase(others.begin() + at);
    const TCalibrationFit good = FitCalibration(points, ModelPrior(), others);
    ASSERT_TRUE(good.Usable());
    ASSERT_TRUE(good.MeasuredProblems.empty()) << seed;
    ASSERT_TRUE(good.PointProblems.empty()) << seed;

    // 1 / f^2 grows with the capacitance it adds.
    const TTrueBank& bank = simulation.Bank;
    const double f = bank.ResonanceHz(bytes[at]);
    const double capacitanceF = 1 / (std::pow(2 * std::numbers::pi * f, 2) * bank.InductanceH);
    resonances[at].FrequencyHz =
        f * std::sqrt(capacitanceF / (capacitanceF + bad.OffSteps * BankStepF));
    const TCalibrationFit fit = FitCalibration(points, ModelPrior(), resonances);
    ASSERT_TRUE(fit.Usable()) << seed;
    ASSERT_EQ(fit.MeasuredProblems.size(), resonances.size()) << seed;
    for (size_t i = 0; i < resonances.size(); ++i)
      EXPECT_EQ(fit.MeasuredProblems[i] != TCalibrationFit::TPointProblem::None, i == at)
          << seed << " measurement " << i;
    EXPECT_TRUE(fit.PointProblems.empty()) << seed;
    EXPECT_EQ(fit.StepsF, good.StepsF) << seed;
    EXPECT_EQ(fit.FixedCapacitanceF, good.FixedCapacitanceF) << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Calibration, BadMeasurementTest,
                         testing::Values(TBadMeasurementCase{"HalfAStepOffAlone", 0.5, false},
                                         TBadMeasurementCase{"HalfAStepUnderBesidePoints", -0.5,
                                                             true},
                                         TBadMeasurementCase{"ThreeStepsOffBesidePoints", 3, true},
                                         TBadMeasurementCase{"ThirtyStepsOverAlone", 30, false}),
                         [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace zetl
