/*
 * Checks the figures derived for a tuned loop: resonance at the byte sent, nearest byte, losses,
 * match, capacitor voltage and the range the bank can reach. Some tests start from antenna
 * parameters, run the calculation and turn its results into readout input; others fill that input
 * by hand to reach values a calculation would not give. Expected figures are constants compared
 * with a relative tolerance. A figure that does not exist is an empty optional, while impossible
 * input and overflow raise exceptions.
 */
#include "tuning_readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "default_parameters.h"
#include "errors.h"
#include "tuning.h"

namespace zetl {
namespace {

using testing_support::DefaultParameters;

// Selectors for the unit of the frequency entry, not multipliers: "7" with MHz means 7,000,000 Hz.
constexpr int32_t MHz = 1;
constexpr int32_t kHz = 2;
// Choices handed to SelectMaterial.
constexpr int32_t Copper = 0;
constexpr int32_t Aluminium = 1;
// Choices handed to SelectLengthUnit; the values are not consecutive.
constexpr int32_t Metres = 0;
constexpr int32_t Centimetres = 2;

// The expected figures were worked out apart from this code, from the formulas alone.
constexpr double Tolerance = 1e-7;  // relative

// The margin scales with the expected figure: 7036138.68 Hz allows about 0.7 Hz. An expected zero
// would allow no difference at all, so such checks need EXPECT_NEAR with a margin of their own.
void ExpectClose(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * Tolerance) << what;
}

// Both must be present or both absent. The assertion leaves this helper before an empty optional
// could be read, but the calling test continues.
void ExpectClose(const std::optional<double>& actual, std::optional<double> expected,
                 const char* what) {
  ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
  if (expected) ExpectClose(*actual, *expected, what);
}

// The parameters are taken by value because Calculate stores its results in them, and the caller's
// set must stay as it was.
TTuningReadout CalculatedReadout(TAntennaParameters p, std::string_view entry, int32_t unit,
                                 double powerW = DefaultTransmitterPowerW) {
  // An ASSERT cannot be used in a function that returns a value, so a refused entry is reported
  // and the readout is still made.
  EXPECT_EQ(Calculate(p, entry, unit), TCalculationOutcome::Accepted);
  return TuningReadout(ReadoutInputOf(p, powerW));
}

// ---- The program's defaults at 7 MHz ----

TEST(TuningReadoutTest, DefaultLoopAtSevenMHz) {
  // 7 MHz needs about 343.5 pF, or 85.9 steps of 4 pF. The byte sent drops the fraction and gives
  // 85 (340 pF), while the nearest is 86. Byte 85 resonates 36 kHz too high and byte 86 only 4.9
  // kHz too low. With a bandwidth of about 6.2 kHz, the byte sent therefore misses the band.
  // Efficiency is radiation resistance over total resistance: 0.000279 / 0.08282 = 0.00337.
  const TTuningReadout r = CalculatedReadout(DefaultParameters(), "7", MHz);
  EXPECT_EQ(r.FrequencyHz, 7e6);
  EXPECT_EQ(r.ControlByte, 85);
  ExpectClose(r.AchievedCapacitanceF, 340e-12, "capacitance");
  ExpectClose(r.AchievedResonanceHz, 7036138.6776316, "resonance");
  ExpectClose(r.OffsetHz, 36138.677631, "offset");
  EXPECT_EQ(r.NearestByte, 86);
  ExpectClose(r.NearestResonanceHz, 6995111.2801988, "nearest resonance");
  ExpectClose(r.RadiationResistanceOhm, 2.7888811821137e-4, "radiation resistance");
  ExpectClose(r.LossResistanceOhm, 0.0825411603808313, "loss resistance");
  ExpectClose(r.Q, 799.16230911494, "q");
  ExpectClose(r.BandwidthHz, 6193.6698113148, "bandwidth");
  ExpectClose(r.Swr, 69.725618706927, "swr");
  ExpectClose(r.Efficiency, 0.0033673986343366, "efficiency");
  ExpectClose(r.CapacitorVoltageV, 2299.8670613060, "voltage");
  ExpectClose(r.LowestHz, 4062316.5595861, "lowest");
  EXPECT_FALSE(r.HighestHz.has_value());  // no base capacitance: no upper limit
  EXPECT_TRUE(r.InBankRange);
  EXPECT_FALSE(r.WithinBandwidth);
}

// The capacitor voltage grows with the square root of the power; nothing else depends on it.
TEST(TuningReadoutTest, PowerScalesOnlyTheCapacitorVoltage) {
  // The voltages at the default power and at 5 W differ by the square root of 20: 2299.867 /
  // 4.4721 = 514.266.
  const TTuningReadout r = CalculatedReadout(DefaultParameters(), "7", MHz, 5);
  EXPECT_EQ(r.PowerW, 5);
  ExpectClose(r.CapacitorVoltageV, 514.26590882930, "voltage at 5 W");
  ExpectClose(r.Q, 799.16230911494, "q");
}

// The command line writes these names as JSON keys; each must carry its own figure.
TEST(TuningReadoutTest, FieldTableNamesEveryFigureInOrder) {
  const TTuningReadout r = CalculatedReadout(DefaultParameters(), "7", MHz);
  // Names are compared by position, so reordering the table fails here even if every name keeps
  // its own figure.
  const auto fields = ReadoutFields(r);
  const struct {
    std::string_view Name;
    std::optional<double> Value;
  } expected[] = {
      {"achieved_capacitance_f", r.AchievedCapacitanceF},
      {"achieved_resonance_hz", r.AchievedResonanceHz},
      {"offset_hz", r.OffsetHz},
      {"nearest_byte", 86},
      {"nearest_resonance_hz", r.NearestResonanceHz},
      {"radiation_resistance_ohm", r.RadiationResistanceOhm},
      {"loss_resistance_ohm", r.LossResistanceOhm},
      {"q", r.Q},
      {"bandwidth_hz", r.BandwidthHz},
      {"swr", r.Swr},
      {"efficiency", r.Efficiency},
      {"capacitor_voltage_v", r.CapacitorVoltageV},
      {"lowest_hz", r.LowestHz},
      {"highest_hz", std::nullopt},
  };
  // Must stop the test on a mismatch, since the loop below indexes both lists with one counter.
  ASSERT_EQ(fields.size(), std::size(expected));
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].Name, expected[i].Name);
    // Exact comparison is right here: the table passes on figures already in the readout. The byte
    // appears as a double, and a missing figure stays empty.
    EXPECT_EQ(fields[i].Value, expected[i].Value) << expected[i].Name;
  }
}

// ---- Other loops, materials, base capacitances and frequencies ----

struct TLoopCase {
  const char* Name;
  int32_t LoopDiameter;
  int32_t LoopUnit;
  int32_t WireDiameterMm;
  int32_t Material;
  // In picofarads, unlike the capacitances of the readout, which are in farads.
  double BaseCapacitancePf;
  std::string_view Entry;
  int32_t FrequencyUnit;
  // Expected
  int32_t ControlByte;
  // Resonance with the byte sent, which is generally not the frequency entered.
  double ResonanceHz;
  int32_t NearestByte;
  double NearestResonanceHz;
  double RadiationResistanceOhm;
  double Q;
  double BandwidthHz;
  double Swr;
  double Efficiency;
  double CapacitorVoltageV;
  double LowestHz;
  // Empty when the base capacitance is 0: byte 0 then leaves no capacitance to resonate with.
  std::optional<double> HighestHz;
  // Tells whether the bank can reach the frequency, which is separate from whether the byte sent
  // lands within the bandwidth.
  bool InBankRange;
  bool WithinBandwidth;
};

class LoopReadoutTest : public testing::TestWithParam<TLoopCase> {};

TEST_P(LoopReadoutTest, Figures) {
  const TLoopCase& c = GetParam();
  TAntennaParameters p = DefaultParameters();
  p.LoopDiameter = c.LoopDiameter;
  // The unit and its factor go through one call so that they stay in step; the row's diameter is a
  // count of that unit.
  SelectLengthUnit(c.LoopUnit, p.LoopDiameterUnit, p.LoopUnitFactor);
  p.WireDiameter = c.WireDiameterMm;
  SelectMaterial(p, c.Material);
  p.ParasiticCapacitance = c.BaseCapacitancePf;
  const TTuningReadout r = CalculatedReadout(p, c.Entry, c.FrequencyUnit);

  EXPECT_EQ(r.ControlByte, c.ControlByte);
  // Base capacitance plus 4 pF a step: byte 160 on 25 pF gives 665 pF.
  ExpectClose(r.AchievedCapacitanceF, (c.BaseCapacitancePf + 4 * c.ControlByte) * 1e-12,
              "capacitance");
  ExpectClose(r.AchievedResonanceHz, c.ResonanceHz, "resonance");
  // Positive when the loop resonates above the frequency entered. The tolerance is relative to
  // this small difference: 388.5 Hz allows only about 0.00004 Hz, so the resonances in the table
  // need all their decimals.
  ExpectClose(r.OffsetHz, c.ResonanceHz - r.FrequencyHz, "offset");
  EXPECT_EQ(r.NearestByte, c.NearestByte);
  ExpectClose(r.NearestResonanceHz, c.NearestResonanceHz, "nearest resonance");
  ExpectClose(r.RadiationResistanceOhm, c.RadiationResistanceOhm, "radiation resistance");
  ExpectClose(r.Q, c.Q, "q");
  ExpectClose(r.BandwidthHz, c.BandwidthHz, "bandwidth");
  ExpectClose(r.Swr, c.Swr, "swr");
  ExpectClose(r.Efficiency, c.Efficiency, "efficiency");
  ExpectClose(r.CapacitorVoltageV, c.CapacitorVoltageV, "voltage");
  ExpectClose(r.LowestHz, c.LowestHz, "lowest");
  ExpectClose(r.HighestHz, c.HighestHz, "highest");
  EXPECT_EQ(r.InBankRange, c.InBankRange);
  EXPECT_EQ(r.WithinBandwidth, c.WithinBandwidth);
}

// Beyond the bank the byte stops at an end: 255 at 1 MHz, 0 at 30 MHz. Inside it, the byte sent
// and the nearest byte can differ, as in the last row. Byte 9 gives 46 pF and lies 483 kHz too
// high, while byte 10 gives 50 pF and lies only 108 kHz too low. The two metre-loop rows share one
// loop and so have the same lowest and highest frequency.
INSTANTIATE_TEST_SUITE_P(
    Loops, LoopReadoutTest,
    testing::Values(
        // Needs more than the whole bank: byte 255 and still above the frequency.
        TLoopCase{"BelowTheBankAtOneMHz",
                  47,
                  Centimetres,
                  4,
                  Copper,
                  0,
                  "1",
                  MHz,
                  255,
                  4062316.5595861,
                  255,
                  4062316.5595861,
                  1.1615498467779e-07,
                  303.07440875694,
                  2333.1127959195,
                  1337674.4140584,
                  3.723185588633e-06,
                  535.31677151592,
                  4062316.5595861,
                  std::nullopt,
                  false,
                  false},
        // The base capacitance alone is more than 30 MHz needs: byte 0, resonance below it.
        TLoopCase{"AboveTheBankWithByteZero",
                  47,
                  Centimetres,
                  4,
                  Copper,
                  20,
                  "30",
                  MHz,
                  0,
                  29010742.964369,
                  0,
                  29010742.964369,
                  0.094085537589009,
                  1070.5578448177,
                  19815.093166880,
                  5158.3276823411,
                  0.3550907185177,
                  5510.6383880669,
                  4023066.2037438,
                  29010742.964369,
                  false,
                  false},
        TLoopCase{"AluminiumMetreLoopNearestIsTheByteSent",
                  100,
                  Centimetres,
                  10,
                  Aluminium,
                  25,
                  "3500",
                  kHz,
                  160,
                  3504998.9096762,
                  160,
                  3504998.9096762,
                  3.5720587858531e-04,
                  1109.2810111388,
                  2231.0611191408,
                  11.942503653673,
                  0.0058112481369942,
                  2750.2119671171,
                  2796021.8736597,
                  18077097.712070,
                  true,
                  false},
        TLoopCase{"AluminiumMetreLoopWithinTheBandwidth",
                  100,
                  Centimetres,
                  10,
                  Aluminium,
                  25,
                  "2801",
                  kHz,
                  254,
                  2801388.5232689,
                  254,
                  2801388.5232689,
                  1.4652065633670e-04,
                  995.48071374300,
                  1989.5976554447,
                  1.3168923803122,
                  0.0026729810826734,
                  2330.6890492034,
                  2796021.8736597,
                  18077097.712070,
                  true,
                  true},
        TLoopCase{"AluminiumTwoMetreLoopBelowTheBank",
                  2,
                  Metres,
                  22,
                  Aluminium,
                  15,
                  "1800",
                  kHz,
                  255,
                  2006082.0316645,
                  255,
                  2006082.0316645,
                  3.998125507478e-04,
                  1709.1918195400,
                  744.67487591789,
                  137842.15979436,
                  0.0099355592542408,
                  3428.6476638894,
                  2006082.0316645,
                  16663768.875196,
                  false,
                  false},
        TLoopCase{"AluminiumSmallByteNextStepIsNearer",
                  80,
                  Centimetres,
                  6,
                  Aluminium,
                  10,
                  "14",
                  MHz,
                  9,
                  14483403.940099,
                  10,
                  13891993.036160,
                  0.037455751134348,
                  1152.1593056470,
                  8592.1234052376,
                  6123.1333930886,
                  0.18688824835011,
                  5157.9934996336,
                  3060771.7672985,
                  31063440.771808,
                  true,
                  false}),
    [](const auto& row) { return std::string(row.param.Name); });

// ---- Inputs a calibration may give ----

TReadoutInput SevenMHzInput() {
  // A valid starting point in which a test changes only the fields it is about. Byte 85 gives 340
  // pF, close to the 344.7 pF that 7 MHz needs with this inductance.
  TReadoutInput in;
  in.FrequencyHz = 7e6;
  in.InductanceH = 1.5e-6;
  in.FixedCapacitanceF = 0;
  in.LossResistanceOhm = 0.08;
  in.LoopRadiusM = 0.235;
  in.ControlByte = 85;
  return in;
}

// A fitted fixed capacitance can be negative: the first steps then give no resonance at all.
TEST(TuningReadoutTest, NegativeFixedCapacitanceLeavesTheLowStepsWithoutResonance) {
  TReadoutInput in = SevenMHzInput();
  in.FixedCapacitanceF = -10e-12;
  in.ControlByte = 2;  // -2 pF
  EXPECT_EQ(BankResonanceHz(in.InductanceH, in.FixedCapacitanceF, 2), std::nullopt);
  const TTuningReadout r = TuningReadout(in);
  // The capacitance is still reported when negative; only the figures that need a resonance are
  // left empty.
  ExpectClose(r.AchievedCapacitanceF, -2e-12, "capacitance");
  EXPECT_FALSE(r.AchievedResonanceHz);
  EXPECT_FALSE(r.OffsetHz);
  EXPECT_FALSE(r.Swr);
  EXPECT_FALSE(r.WithinBandwidth);
  EXPECT_FALSE(r.HighestHz);  // byte 0 gives none, so nothing bounds the range from above
  // 7 MHz needs 344.7 pF: byte 89 (346 pF) is nearer than byte 88 (342 pF).
  EXPECT_EQ(r.NearestByte, 89);
  ExpectClose(r.NearestResonanceHz, 1 / (2 * std::numbers::pi * std::sqrt(1.5e-6 * 346e-12)),
              "nearest");
  // Judged by what the frequency needs, not by the byte sent: 344.7 + 10 = 354.7 pF from the bank,
  // which can add up to 1020 pF.
  EXPECT_TRUE(r.InBankRange);

  // Nothing in the bank reaches a positive capacitance: no range, no nearest step.
  in.FixedCapacitanceF = -2000e-12;
  // Even byte 255 leaves -2000 + 1020 = -980 pF.
  const TTuningReadout none = TuningReadout(in);
  EXPECT_FALSE(none.NearestByte);
  EXPECT_FALSE(none.LowestHz);
  EXPECT_FALSE(none.InBankRange);
}

TEST(TuningReadoutTest, ResonanceOnTheFrequencyIsAPerfectMatch) {
  TReadoutInput in = SevenMHzInput();
  in.FixedCapacitanceF = 20e-12;
  // Takes the byte's own resonance as the frequency, so the offset should vanish but for rounding.
  // The optional holds a value because 20 + 340 = 360 pF is positive.
  in.FrequencyHz = *BankResonanceHz(in.InductanceH, in.FixedCapacitanceF, in.ControlByte);
  const TTuningReadout r = TuningReadout(in);
  // An absolute margin, since a relative one around zero would be zero.
  EXPECT_NEAR(*r.OffsetHz, 0, 1e-6);
  EXPECT_NEAR(*r.Swr, 1, 1e-9);
  EXPECT_EQ(r.NearestByte, 85);
  EXPECT_TRUE(r.WithinBandwidth);
}

// Far off resonance the SWR grows large but stays finite, where (1 + G) / (1 - G) overflows.
TEST(TuningReadoutTest, SwrFarOffResonanceStaysFinite) {
  TReadoutInput in = SevenMHzInput();
  // Almost no loss, a tiny loop and 30 Hz against a resonance near 7 MHz push the reflection G so
  // close to 1 that 1 - G rounds to zero in a double.
  in.LossResistanceOhm = 1e-9;
  in.LoopRadiusM = 1e-6;
  in.FrequencyHz = 30;
  const TTuningReadout r = TuningReadout(in);
  // Stops here if there is no figure, as the next lines read it.
  ASSERT_TRUE(r.Swr);
  EXPECT_TRUE(std::isfinite(*r.Swr));
  EXPECT_GT(*r.Swr, 1e20);
}

TEST(TuningReadoutTest, RejectsInputsNoLoopCanHave) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double Inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* What;
    // A plain function pointer is enough because the lambdas capture nothing; NaN and Inf are
    // compile-time constants and need no capture.
    void (*Spoil)(TReadoutInput&);
  } cases[] = {
      {"zero frequency", [](TReadoutInput& in) { in.FrequencyHz = 0; }},
      {"NaN frequency", [](TReadoutInput& in) { in.FrequencyHz = NaN; }},
      {"negative inductance", [](TReadoutInput& in) { in.InductanceH = -1e-6; }},
      {"infinite fixed capacitance", [](TReadoutInput& in) { in.FixedCapacitanceF = Inf; }},
      {"negative loss", [](TReadoutInput& in) { in.LossResistanceOhm = -0.1; }},
      {"no loss and no radius",
       [](TReadoutInput& in) {
         // With both at zero there is neither loss nor radiation resistance, and Q would be
         // divided by zero.
         in.LossResistanceOhm = 0;
         in.LoopRadiusM = 0;
       }},
      {"negative power", [](TReadoutInput& in) { in.PowerW = -1; }},
      {"byte below the bank", [](TReadoutInput& in) { in.ControlByte = -1; }},
      {"byte above the bank", [](TReadoutInput& in) { in.ControlByte = 256; }},
  };
  for (const auto& c : cases) {
    // A fresh input for each case, so an earlier spoiled field cannot cause a later refusal.
    TReadoutInput in = SevenMHzInput();
    c.Spoil(in);
    EXPECT_THROW(TuningReadout(in), EReadoutInput) << c.What;
  }
}

TEST(TuningReadoutTest, FiguresBeyondADoubleRaiseOverflow) {
  TReadoutInput in = SevenMHzInput();
  // Finite and positive, so it is not refused as input, but its square is beyond the largest
  // double, about 1.8e308. The error must be EOverflow, which keeps it apart from EReadoutInput.
  in.FrequencyHz = 1e300;
  EXPECT_THROW(TuningReadout(in), EOverflow);
}

}  // namespace
}  // namespace zetl
