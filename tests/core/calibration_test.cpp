#include "calibration.h"
#include "calibration_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "default_parameters.h"
#include "errors.h"
#include "tuning.h"

namespace zetl {
namespace {

using testing_support::DefaultParameters;
using TProblem = TCalibrationFit::TProblem;

constexpr double pF = 1e-12;
constexpr double MHz = 1e6;

// A real loop, unknown to the program: its resonance for any byte and the byte an operator
// finds best at any frequency.
struct TTrueLoop {
  double InductanceH;
  double FixedCapacitanceF;

  double NeedF(double frequencyHz) const {
    const double w = 2 * std::numbers::pi * frequencyHz;
    return 1 / (w * w * InductanceH) - FixedCapacitanceF;
  }
  int32_t BestByte(double frequencyHz) const {
    return static_cast<int32_t>(std::lround(NeedF(frequencyHz) / BankStepF));
  }
  double ResonanceHz(int32_t byte) const {
    return 1 /
           (2 * std::numbers::pi * std::sqrt(InductanceH * (FixedCapacitanceF + byte * BankStepF)));
  }
  // Points as an operator takes them: at whole-hertz frequencies, the nearest whole byte.
  std::vector<TCalibrationPoint> MeasuredPoints(const std::vector<double>& frequenciesHz) const {
    std::vector<TCalibrationPoint> points;
    for (const double f : frequenciesHz) {
      points.push_back({static_cast<int64_t>(f), BestByte(f)});
    }
    return points;
  }
};

double ModelInductance() { return LoopInductance(DefaultParameters()); }

// A usable line with the 4 pF steps.
TCalibrationFit LineFit(double inductanceH, double fixedCapacitanceF) {
  TCalibrationFit fit;
  fit.Problem = TProblem::None;
  fit.InductanceH = inductanceH;
  fit.FixedCapacitanceF = fixedCapacitanceF;
  return fit;
}

// ---- The model's inductance, exposed for the one-byte fit ----

TEST(LoopInductanceTest, IsTheCalculationsInductanceAtEveryFrequency) {
  const double model = ModelInductance();
  for (const char* entry : {"3", "7", "14", "29"}) {
    TAntennaParameters p = DefaultParameters();
    ASSERT_EQ(Calculate(p, entry, 1), TCalculationOutcome::Accepted) << entry;
    EXPECT_EQ(p.Inductance, model) << entry;
  }
  TAntennaParameters noWire = DefaultParameters();
  noWire.WireDiameter = 0;
  EXPECT_THROW(LoopInductance(noWire), EZeroDivide);
}

// ---- Points from a known loop ----

struct TLoopCase {
  const char* Name;
  TTrueLoop Loop;
  std::vector<double> MeasuredHz;  // where the operator took points
  std::vector<double> OtherHz;     // other bands, within the bank's range
};

class KnownLoopTest : public testing::TestWithParam<TLoopCase> {};

// Bytes are whole steps, so each point's capacitance is up to half a step (2 pF) off. With
// these points, the worst such errors move L by up to 1.8 % and C by up to one step.
TEST_P(KnownLoopTest, QuantisedPointsGiveTheLoopBack) {
  const TLoopCase& c = GetParam();
  const std::vector<TCalibrationPoint> points = c.Loop.MeasuredPoints(c.MeasuredHz);
  const TCalibrationFit fit = FitCalibration(points, ModelInductance());
  ASSERT_TRUE(fit.Usable());
  EXPECT_NEAR(fit.InductanceH, c.Loop.InductanceH, c.Loop.InductanceH * 0.02);
  EXPECT_NEAR(fit.FixedCapacitanceF, c.Loop.FixedCapacitanceF, BankStepF);
  for (const double f : c.OtherHz) {
    const TCalibratedByte byte = CalibratedByte(fit, f);
    EXPECT_TRUE(byte.InBankRange) << f;
    EXPECT_NEAR(byte.Byte, c.Loop.BestByte(f), 1) << f;
  }
  for (const TCalibrationPoint& point : points) {
    EXPECT_NEAR(CalibratedByte(fit, static_cast<double>(point.FrequencyHz)).Byte, point.Byte, 1);
  }
}

// Frequencies measured exactly at each byte's resonance: the fit puts every point's byte within
// a small part of a step of its frequency, and gives the loop back. (A point only says its byte
// was best, half a step either way, so the model's inductance still pulls a little.)
TEST_P(KnownLoopTest, ExactResonancesGiveTheLoopBack) {
  const TTrueLoop& loop = GetParam().Loop;
  std::vector<TCalibrationPoint> points;
  for (const int32_t byte : {3, 40, 90, 200}) {
    points.push_back({std::llround(loop.ResonanceHz(byte)), byte});
  }
  const TCalibrationFit fit = FitCalibration(points, ModelInductance());
  ASSERT_TRUE(fit.Usable());
  EXPECT_NEAR(fit.InductanceH, loop.InductanceH, loop.InductanceH * 0.01);
  EXPECT_NEAR(fit.FixedCapacitanceF, loop.FixedCapacitanceF, BankStepF / 2);
  EXPECT_EQ(fit.ExactPoints, 4);
  EXPECT_LT(fit.WorstResidualSteps, 0.1);
  for (const int32_t byte : {20, 120, 160})
    EXPECT_EQ(CalibratedByte(fit, loop.ResonanceHz(byte)).Byte, byte) << byte;
}

INSTANTIATE_TEST_SUITE_P(
    Calibration, KnownLoopTest,
    testing::Values(
        // The model's loop with 4 % more inductance than the model gives it.
        TLoopCase{"InductanceAboveModel",
                  {1.565e-6, 30 * pF},
                  {7.03 * MHz, 10.12 * MHz, 14.2 * MHz},
                  {5.36 * MHz, 7.2 * MHz, 18.1 * MHz, 21.2 * MHz}},
        // Less inductance and a large fixed capacitance; four points over four bands.
        TLoopCase{"InductanceBelowModelLargeFixedCapacitance",
                  {1.45e-6, 45 * pF},
                  {5.0 * MHz, 7.1 * MHz, 10.12 * MHz, 14.1 * MHz},
                  {5.36 * MHz, 7.0 * MHz, 18.1 * MHz}}),
    [](const auto& row) { return std::string(row.param.Name); });

// ---- One byte: the fit pins its resonance and keeps the model's inductance ----

TEST(CalibrationFitTest, OnePointPinsTheResonanceAtItsByte) {
  const TCalibrationPoint point{7'030'000, 80};
  const TCalibrationFit fit = FitCalibration(std::vector{point}, ModelInductance());
  ASSERT_TRUE(fit.Usable());
  EXPECT_NEAR(fit.InductanceH, ModelInductance(), 0.01 * ModelInductance());
  // Within a hundredth of the 2 pF a best byte leaves open.
  EXPECT_NEAR(*CalibratedResonanceHz(fit, 80), 7'030'000, 7'030'000 * 0.01 * 2 / 344 / 2);
  EXPECT_EQ(fit.ExactPoints, 1);
  EXPECT_LT(fit.WorstResidualSteps, 0.01);
  EXPECT_EQ(CalibratedByte(fit, 7'030'000).Byte, 80);
}

// A measured resonance, alone or beside a point of its byte a few kilohertz off, pins its byte's
// resonance to its uncertainty: the measurement outweighs the point, and it sets the span.
TEST(CalibrationFitTest, OneMeasurementPinsItsByteAndOutweighsAPoint) {
  const TMeasuredResonance measured{80, 7'012'345, 100};
  for (const std::vector<TCalibrationPoint>& points :
       {std::vector<TCalibrationPoint>{}, std::vector<TCalibrationPoint>{{7'020'000, 80}}}) {
    const TCalibrationFit fit =
        FitCalibration(points, TBankPrior{ModelInductance(), 0.0}, std::vector{measured});
    ASSERT_TRUE(fit.Usable()) << points.size();
    EXPECT_NEAR(*CalibratedResonanceHz(fit, 80), measured.FrequencyHz, 10) << points.size();
    ASSERT_EQ(fit.MeasuredResidualHz.size(), 1U);
    EXPECT_NEAR(fit.MeasuredResidualHz[0], 0, 10);
    EXPECT_EQ(fit.LowestPointHz, points.empty() ? measured.FrequencyHz : 7'012'345);
    EXPECT_EQ(fit.HighestPointHz, points.empty() ? measured.FrequencyHz : 7'020'000);
    // The play at the measured byte is the measurement's, far below a point's half step.
    EXPECT_LT(*FitUncertaintySteps(fit, measured.FrequencyHz), 0.02) << points.size();
  }
}

TEST(CalibrationFitTest, SameByteAtSeveralFrequenciesTakesTheirMean) {
  // Both ends of the band where byte 80 is best: the fit resonates between them.
  const std::vector<TCalibrationPoint> points{{7'000'000, 80}, {7'040'000, 80}};
  const TCalibrationFit fit = FitCalibration(points, ModelInductance());
  ASSERT_TRUE(fit.Usable());
  EXPECT_NEAR(fit.InductanceH, ModelInductance(), 0.01 * ModelInductance());
  const double f = *CalibratedResonanceHz(fit, 80);
  EXPECT_GT(f, 7'015'000);
  EXPECT_LT(f, 7'025'000);
  // The band's 40 kHz is about 3.9 pF there, a step: each end lies half a step from the middle.
  ASSERT_EQ(fit.ResidualSteps.size(), 2U);
  EXPECT_NEAR(fit.ResidualSteps[0], 0.49, 0.05);
  EXPECT_NEAR(fit.ResidualSteps[1], -0.49, 0.05);
  EXPECT_EQ(fit.ExactPoints, 2);
}

// Points no real loop can give (here a fixed capacitance 30 pF below zero, on three bands) are
// not extrapolated from: the fit is the model's loop, its inductance scaled so that the points'
// mean capacitance stays as they say, and it says why.
TEST(CalibrationFitTest, APhysicallyAbsurdFitStaysTheModelAndSaysWhy) {
  const TTrueLoop impossible{ModelInductance(), -30 * pF};
  const std::vector<TCalibrationPoint> points =
      impossible.MeasuredPoints({4.2 * MHz, 7.1 * MHz, 14.1 * MHz});
  const TCalibrationFit fit = FitCalibration(points, TBankPrior{ModelInductance(), 0.0});
  ASSERT_TRUE(fit.Usable());
  EXPECT_EQ(fit.Caution, TCalibrationFit::TCaution::NegativeFixedCapacitance);
  EXPECT_NEAR(fit.InductanceH, ModelInductance(), 0.1 * ModelInductance());
  EXPECT_LT(fit.InductanceH, ModelInductance());  // less fixed capacitance: a higher resonance
  EXPECT_EQ(fit.FixedCapacitanceF, 0);
}

// ---- Refused fits: the program's own model stays in use ----

struct TRefusedCase {
  const char* Name;
  std::vector<TCalibrationPoint> Points;
  double ModelInductanceH;
  TProblem Problem;
  std::vector<TMeasuredResonance> Measured = {};
};

class RefusedFitTest : public testing::TestWithParam<TRefusedCase> {};

TEST_P(RefusedFitTest, IsReportedAndGivesNoByte) {
  const TRefusedCase& c = GetParam();
  const TCalibrationFit fit = FitCalibration(c.Points, c.ModelInductanceH, c.Measured);
  EXPECT_EQ(fit.Problem, c.Problem);
  EXPECT_FALSE(fit.Usable());
  EXPECT_FALSE(Text(fit.Problem, TLanguage::Czech).empty());
  const TCalibratedByte byte = CalibratedByte(fit, 7e6);
  EXPECT_FALSE(byte.InBankRange);
  EXPECT_EQ(byte.Byte, 0);
  EXPECT_FALSE(CalibratedResonanceHz(fit, 80).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Calibration, RefusedFitTest,
    testing::Values(
        TRefusedCase{"NoPoints", {}, 1.5e-6, TProblem::NoPoints},
        TRefusedCase{"HigherByteHigherFrequency",
                     {{7'000'000, 80}, {7'200'000, 90}},
                     1.5e-6,
                     TProblem::Contradicting},
        TRefusedCase{"SameFrequencyDifferentBytes",
                     {{7'000'000, 80}, {7'000'000, 90}},
                     1.5e-6,
                     TProblem::Contradicting},
        // One byte leans on the model, which a loop smaller than its wire breaks.
        TRefusedCase{"ModelInductanceNegative", {{7'000'000, 80}}, -1e-6, TProblem::Degenerate},
        TRefusedCase{"ModelInductanceNaN",
                     {{7'000'000, 80}},
                     std::numeric_limits<double>::quiet_NaN(),
                     TProblem::Degenerate},
        TRefusedCase{"ByteOutsideTheBank",
                     {{7'000'000, 80}, {5'000'000, 256}},
                     1.5e-6,
                     TProblem::Degenerate},
        TRefusedCase{"ByteOutsideTheBankAmongThree",
                     {{7'000'000, 80}, {5'000'000, 256}, {6'000'000, 120}},
                     1.5e-6,
                     TProblem::Degenerate},
        TRefusedCase{"ZeroHertz", {{0, 80}, {5'000'000, 100}}, 1.5e-6, TProblem::Degenerate},
        // A measured resonance needs a byte of the bank, a frequency and an uncertainty.
        TRefusedCase{"MeasuredByteOutsideTheBank",
                     {{7'000'000, 80}},
                     1.5e-6,
                     TProblem::Degenerate,
                     {{256, 5e6, 100}}},
        TRefusedCase{
            "MeasuredWithoutUncertainty", {}, 1.5e-6, TProblem::Degenerate, {{80, 7e6, 0}}},
        TRefusedCase{"MeasuredUncertaintyNaN",
                     {},
                     1.5e-6,
                     TProblem::Degenerate,
                     {{80, 7e6, std::numeric_limits<double>::quiet_NaN()}}},
        TRefusedCase{"MeasuredInfiniteHertz",
                     {},
                     1.5e-6,
                     TProblem::Degenerate,
                     {{80, std::numeric_limits<double>::infinity(), 100}}}),
    [](const auto& row) { return std::string(row.param.Name); });

// ---- The byte for a frequency: nearest step, and the bank's range ----

struct TNeedCase {
  const char* Name;
  double NeedF;
  int32_t Byte;
  bool InBankRange;
};

class CalibratedByteTest : public testing::TestWithParam<TNeedCase> {};

TEST_P(CalibratedByteTest, RoundsToTheNearestStepWithinTheBank) {
  const TNeedCase& c = GetParam();
  const TCalibrationFit fit = LineFit(1.5e-6, 30 * pF);
  const double f = 1 / (2 * std::numbers::pi * std::sqrt(1.5e-6 * (30 * pF + c.NeedF)));
  const TCalibratedByte byte = CalibratedByte(fit, f);
  EXPECT_NEAR(byte.NeedF, c.NeedF, 1e-6 * pF);
  EXPECT_EQ(byte.Byte, c.Byte);
  EXPECT_EQ(byte.InBankRange, c.InBankRange);
}

INSTANTIATE_TEST_SUITE_P(Calibration, CalibratedByteTest,
                         testing::Values(TNeedCase{"BelowTheBank", -2.2 * pF, 0, false},
                                         TNeedCase{"JustBelowNothing", -1.8 * pF, 0, true},
                                         TNeedCase{"RoundsDown", 5.9 * pF, 1, true},
                                         TNeedCase{"RoundsUp", 6.1 * pF, 2, true},
                                         TNeedCase{"JustAboveTheFullBank", 1021.8 * pF, 255, true},
                                         TNeedCase{"AboveTheBank", 1022.2 * pF, 255, false},
                                         TNeedCase{"FarAboveTheBank", 5000 * pF, 255, false}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(CalibratedByteTest, FrequencyWithoutResonanceGivesNoByte) {
  const TCalibrationFit fit = LineFit(1.5e-6, 30 * pF);
  for (const double f : {0.0, -7e6, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
    const TCalibratedByte byte = CalibratedByte(fit, f);
    EXPECT_FALSE(byte.InBankRange) << f;
    EXPECT_EQ(byte.Byte, 0) << f;
  }
  // So low that the need overflows: out of range, not NaN.
  const TCalibratedByte tiny = CalibratedByte(fit, 1e-200);
  EXPECT_FALSE(tiny.InBankRange);
  EXPECT_EQ(tiny.Byte, 255);
}

TEST(CalibratedResonanceTest, NegativeFixedCapacitanceLeavesLowBytesWithoutResonance) {
  const TCalibrationFit fit = LineFit(1.5e-6, -10 * pF);
  EXPECT_FALSE(CalibratedResonanceHz(fit, 2).has_value());
  EXPECT_TRUE(CalibratedResonanceHz(fit, 3).has_value());
}

}  // namespace
}  // namespace zetl
