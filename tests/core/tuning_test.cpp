/*
 * Checks how a typed frequency becomes the loop's electrical results and the eight-bit pattern of
 * its capacitor bank. Calculate writes into the parameter set it is given, returns an outcome for
 * accepted, rejected and out-of-range entries, and throws for conversion errors and arithmetic
 * faults. Much of the testing is about order: the wire length is stored first, then the unit
 * factor, then the frequency, and the control byte changes only on success. CalculateHz skips the
 * text and must match Calculate bit for bit.
 */
#include "tuning.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "default_parameters.h"
#include "error_text.h"
#include "errors.h"
#include "frequency_text.h"

namespace zetl {
namespace {

using testing_support::DefaultParameters;

// Rows of the frequency unit list, not multipliers: row 1 makes Calculate store the factor
// 1000000, row 2 the factor 1000.
constexpr int32_t GHz = 0;
constexpr int32_t MHz = 1;
constexpr int32_t kHz = 2;
constexpr int32_t Hz = 3;

// A pattern no calculation of these tests produces, to see that a failure leaves it alone.
constexpr int32_t EarlierControlByte = 170;

// Adds up, in farads, the steps that the control byte switches in, so that tests can compare the
// bank with the wanted capacitance.
double SwitchedInCapacitance(const TAntennaParameters& p) {
  double sum = 0;
  for (int k = 0; k < 8; ++k) {
    if (BankStepSwitchedIn(p.ControlByte, k)) sum += p.BankWeights[static_cast<size_t>(k)];
  }
  return sum;
}

// ---- Accepted entries on the default antenna ----

struct TAcceptedCase {
  // Becomes part of the gtest test name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* Name;
  std::string_view Entry;
  int32_t Unit;
  double Frequency;
  double Capacitance;  // within 0.1 %
  int32_t ControlByte;
};

class AcceptedEntryTest : public testing::TestWithParam<TAcceptedCase> {};

TEST_P(AcceptedEntryTest, ResonanceAndBankPattern) {
  const TAcceptedCase& c = GetParam();
  TAntennaParameters p = DefaultParameters();
  ASSERT_EQ(Calculate(p, c.Entry, c.Unit), TCalculationOutcome::Accepted);
  EXPECT_EQ(p.Frequency, c.Frequency);
  EXPECT_NEAR(p.Capacitance, c.Capacitance, c.Capacitance * 1e-3);
  EXPECT_EQ(p.ControlByte, c.ControlByte);
  // Largest step first with nothing rounded up: less than the smallest step is left over,
  // unless the whole bank is not enough.
  const double leftOver = p.Capacitance - SwitchedInCapacitance(p);
  // At 7 MHz, 343.52 pF less 340 pF of steps leaves 3.52 pF, under the 4 pF of the smallest step.
  // A negative rest would mean that too much was switched in.
  EXPECT_GE(leftOver, 0);
  // The full bank is 255 x 4 = 1020 pF. At 3.5 MHz the loop needs 1374.08 pF, so about 354 pF are
  // missing and the smallest-step bound cannot hold.
  if (c.ControlByte != 255) {
    EXPECT_LT(leftOver, p.BankWeights[0]);
  }
}

// The capacitance falls with the square of the frequency: 343.52 pF at 7 MHz, a quarter of that at
// 14 MHz. With no base capacitance the byte is the number of whole 4 pF steps, capped at 255:
// 168.32 / 4 = 42.08 gives 42. Both limits, 30 Hz and 30 MHz, are themselves accepted, and so are
// leading spaces and a plus sign.
INSTANTIATE_TEST_SUITE_P(
    DefaultAntenna, AcceptedEntryTest,
    testing::Values(TAcceptedCase{"SevenMHz", "7", MHz, 7e6, 343.520e-12, 85},
                    TAcceptedCase{"TenMHz", "10", MHz, 10e6, 168.32e-12, 42},
                    TAcceptedCase{"FourteenMHz", "14", MHz, 14e6, 85.88e-12, 21},
                    TAcceptedCase{"UpperLimit", "30", MHz, 30e6, 18.70e-12, 4},
                    TAcceptedCase{"OneMHzNeedsMoreThanTheBank", "1", MHz, 1e6, 16.83e-9, 255},
                    TAcceptedCase{"LowerLimit", "30", Hz, 30, 18.70, 255},
                    TAcceptedCase{"KilohertzEntry", "3500", kHz, 3.5e6, 1374.08e-12, 255},
                    TAcceptedCase{"LeadingSpaces", "  7", MHz, 7e6, 343.520e-12, 85},
                    TAcceptedCase{"PlusSign", "+7", MHz, 7e6, 343.520e-12, 85},
                    TAcceptedCase{"HertzEntry", "7000000", Hz, 7e6, 343.520e-12, 85}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(CalculateTest, SevenMHzResultsAndSteps) {
  TAntennaParameters p = DefaultParameters();
  ASSERT_EQ(Calculate(p, "7", MHz), TCalculationOutcome::Accepted);
  EXPECT_EQ(p.FrequencyFactor, 1000000);
  EXPECT_NEAR(p.WireLength, 1.47655, 1e-5);
  EXPECT_NEAR(p.SkinDepth, 2.54202e-5, 1e-10);
  EXPECT_NEAR(p.WireResistance, 0.0825412, 1e-7);
  EXPECT_NEAR(p.Inductance, 1.50485e-6, 1e-11);
  // 256, 64, 16 and 4 pF: CheckBox8, CheckBox6, CheckBox4 and CheckBox2.
  const bool expected[8] = {true, false, true, false, true, false, true, false};
  // Bit 0 is the smallest step, 4 pF, and each higher bit doubles it up to 512 pF. The byte 85 is
  // 64 + 16 + 4 + 1, which stands for 256 + 64 + 16 + 4 = 340 pF.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(BankStepSwitchedIn(p.ControlByte, k), expected[k]) << k;
  EXPECT_NEAR(p.Capacitance - SwitchedInCapacitance(p), 3.52e-12, 0.01e-12);
}

// Each stored result is the formula's exact value (worked out to 60 digits from the stored
// inputs) rounded to a double. Extended intermediates reach it; plain double arithmetic
// misses most of these by an ulp.
TEST(CalculateTest, ResultsAreTheFormulasRoundedOnceToDouble) {
  // Hexadecimal literals spell out the bits of each double, so EXPECT_EQ can demand equality
  // without decimal rounding. The 14 MHz capacitance has the digits of the 7 MHz one with an
  // exponent two lower, exactly a quarter.
  const struct {
    const char* Entry;
    double SkinDepth, WireResistance, Capacitance;
  } cases[] = {
      {"7", 0x1.aa7b013400f9fp-16, 0x1.5216ae068d904p-4, 0x1.79b4316412fe1p-32},
      {"10", 0x1.64d1b57eff378p-16, 0x1.9417d9406da92p-4, 0x1.7226595cf3e48p-33},
      {"14", 0x1.2d9136ef226a7p-16, 0x1.de21252b0bc7cp-4, 0x1.79b4316412fe1p-34},
      {"30", 0x1.9c04f0779e18p-17, 0x1.5df47702ef2ccp-3, 0x1.4905a4c46704p-36},
      {"1", 0x1.1a171fab3706bp-14, 0x1.ff24540b5465p-6, 0x1.212df5d09e8a8p-26},
  };
  for (const auto& c : cases) {
    TAntennaParameters p = DefaultParameters();
    ASSERT_EQ(Calculate(p, c.Entry, MHz), TCalculationOutcome::Accepted);
    // The wire length and the inductance depend on the geometry alone, so one expected value
    // serves all the frequencies.
    EXPECT_EQ(p.WireLength, 0x1.79ff15e92016ep+0) << c.Entry;
    EXPECT_EQ(p.SkinDepth, c.SkinDepth) << c.Entry;
    EXPECT_EQ(p.WireResistance, c.WireResistance) << c.Entry;
    EXPECT_EQ(p.Inductance, 0x1.93f459b4299d2p-20) << c.Entry;
    EXPECT_EQ(p.Capacitance, c.Capacitance) << c.Entry;
  }
}

TEST(CalculateTest, KilohertzEntryMatchesTheSameFrequencyInHertz) {
  TAntennaParameters inKilohertz = DefaultParameters();
  TAntennaParameters inHertz = DefaultParameters();
  ASSERT_EQ(Calculate(inKilohertz, "3500", kHz), TCalculationOutcome::Accepted);
  ASSERT_EQ(Calculate(inHertz, "3500000", Hz), TCalculationOutcome::Accepted);
  EXPECT_EQ(inKilohertz.FrequencyFactor, 1000);
  // Exact equality is right here: 3500 x 1000 and 3500000 x 1 are the same whole number, so the
  // later arithmetic starts from identical input.
  EXPECT_EQ(inKilohertz.Capacitance, inHertz.Capacitance);
  EXPECT_EQ(inKilohertz.ControlByte, inHertz.ControlByte);
}

TEST(CalculateTest, FrequencyProductDoesNotWrapAroundIn32Bits) {
  TAntennaParameters p = DefaultParameters();
  // 4294968 kHz wrapped to 32 bits would be 704 Hz, inside the range.
  EXPECT_EQ(Calculate(p, "4294968", kHz), TCalculationOutcome::OutOfRange);
  // The product is stored before the limits are checked, so an entry that is out of range still
  // replaces the frequency.
  EXPECT_EQ(p.Frequency, 4294968000.0);

  // The default upper limit is 30 MHz, which would turn away even 1 GHz, so it is raised to let
  // the GHz row through.
  p.UpperFrequencyLimit = 2147483647;
  EXPECT_EQ(Calculate(p, "2", GHz), TCalculationOutcome::Accepted);
  EXPECT_EQ(p.Frequency, 2e9);
}

TEST(CalculateTest, UnitIndexOutsideTheTableKeepsTheFactor) {
  TAntennaParameters p = DefaultParameters();
  ASSERT_EQ(Calculate(p, "7", MHz), TCalculationOutcome::Accepted);
  // Row -1 selects nothing, so the factor 1000000 left by the previous call applies and "10" means
  // 10 MHz. The result of a call can therefore depend on the one before it.
  EXPECT_EQ(Calculate(p, "10", -1), TCalculationOutcome::Accepted);
  EXPECT_EQ(p.Frequency, 10e6);
  EXPECT_EQ(p.ControlByte, 42);

  TAntennaParameters fresh = DefaultParameters();  // no factor yet: 0 Hz
  EXPECT_EQ(Calculate(fresh, "10", 4), TCalculationOutcome::OutOfRange);
}

TEST(CalculateTest, BaseCapacitanceAboveTheResonantOneSwitchesNothing) {
  TAntennaParameters p = DefaultParameters();
  p.ParasiticCapacitance = 400;  // pF, above the 343.5 pF of 7 MHz
  p.ControlByte = EarlierControlByte;
  ASSERT_EQ(Calculate(p, "7", MHz), TCalculationOutcome::Accepted);
  // A base capacitance that is already too large counts as accepted. The byte is written as 0,
  // which the earlier pattern makes visible.
  EXPECT_EQ(p.ControlByte, 0);
}

TEST(CalculateTest, BaseCapacitanceIsTakenOffBeforeTheSplit) {
  TAntennaParameters p = DefaultParameters();
  p.ParasiticCapacitance = 100;  // 343.5 - 100 pF: 128, 64, 32, 16 pF
  ASSERT_EQ(Calculate(p, "7", MHz), TCalculationOutcome::Accepted);
  // 243.52 pF is too little for 512 or 256. Taking 128, 64, 32 and 16 leaves 3.52 pF, too little
  // for the 8 and 4 pF steps.
  EXPECT_EQ(p.ControlByte, 32 + 16 + 8 + 4);
  EXPECT_NEAR(p.Capacitance, 343.520e-12, 1e-15) << "the report shows the whole capacitance";
}

// A base capacitance in farads that leaves exactly the 256 pF step, or one double less (both
// subtractions are exact).
TEST(CalculateTest, RemainderEqualToAStepSwitchesItIn) {
  // The first run only supplies the exact resonant capacitance. The later runs keep the frequency
  // and geometry, so that value stays the same.
  TAntennaParameters p = DefaultParameters();
  ASSERT_EQ(Calculate(p, "7", MHz), TCalculationOutcome::Accepted);
  const double resonant = p.Capacitance;
  const double step = p.BankWeights[6];
  // With farads as the unit, the differences below can be stored directly, without a conversion
  // from pF that could round them and move the remainder off the step.
  SelectCapacitanceUnit(0, p.ParasiticCapacitanceUnit, p.CapacitanceUnitFactor);  // F

  p.ParasiticCapacitance = resonant - step;
  ASSERT_EQ(Calculate(p, "7", MHz), TCalculationOutcome::Accepted);
  // The comparison includes equality: a remainder of exactly 256 pF takes bit 6 and leaves nothing
  // for the others.
  EXPECT_EQ(p.ControlByte, 64);

  p.ParasiticCapacitance = resonant - std::nextafter(step, 0.0);
  ASSERT_EQ(Calculate(p, "7", MHz), TCalculationOutcome::Accepted);
  // One double less misses the 256 pF step, so all six smaller ones go in: 128 + 64 + 32 + 16 + 8
  // + 4 = 252 pF, with just under 4 pF left over.
  EXPECT_EQ(p.ControlByte, 63);
}

// ---- Entries that are turned away ----

struct TTurnedAwayCase {
  const char* Name;
  std::string_view Entry;
  int32_t Unit;
  TCalculationOutcome Outcome;
};

class TurnedAwayEntryTest : public testing::TestWithParam<TTurnedAwayCase> {};

TEST_P(TurnedAwayEntryTest, ErrorBoxAndNothingChanged) {
  const TTurnedAwayCase& c = GetParam();
  TAntennaParameters p = DefaultParameters();
  // A recognisable earlier pattern is needed here, since a byte that was wrongly cleared or
  // recalculated would otherwise be hard to tell from one left alone.
  p.ControlByte = EarlierControlByte;
  EXPECT_EQ(Calculate(p, c.Entry, c.Unit), c.Outcome);
  EXPECT_EQ(p.ControlByte, EarlierControlByte);
  EXPECT_EQ(p.Capacitance, 0);
  EXPECT_NEAR(p.WireLength, 1.47655, 1e-5) << "the length comes before the entry is looked at";
}

// The first six entries fail as text, which includes both hexadecimal spellings and a trailing
// space. The other five are valid whole numbers whose product with the unit factor lies outside 30
// Hz to 30 MHz, such as 29 Hz, just below the lower limit.
INSTANTIATE_TEST_SUITE_P(
    Entries, TurnedAwayEntryTest,
    testing::Values(TTurnedAwayCase{"Empty", "", MHz, TCalculationOutcome::EntryRejected},
                    TTurnedAwayCase{"TrailingSpace", "7 ", MHz, TCalculationOutcome::EntryRejected},
                    TTurnedAwayCase{"Letter", "7x", MHz, TCalculationOutcome::EntryRejected},
                    TTurnedAwayCase{"TwoPoints", "1.2.3", MHz, TCalculationOutcome::EntryRejected},
                    TTurnedAwayCase{"HexDollar", "$10", MHz, TCalculationOutcome::EntryRejected},
                    TTurnedAwayCase{"HexZeroX", "0x10", MHz, TCalculationOutcome::EntryRejected},
                    TTurnedAwayCase{"BelowLowerLimit", "29", Hz, TCalculationOutcome::OutOfRange},
                    TTurnedAwayCase{"AboveUpperLimit", "31", MHz, TCalculationOutcome::OutOfRange},
                    TTurnedAwayCase{"Zero", "0", MHz, TCalculationOutcome::OutOfRange},
                    TTurnedAwayCase{"Negative", "-7", MHz, TCalculationOutcome::OutOfRange},
                    TTurnedAwayCase{"Gigahertz", "3", GHz, TCalculationOutcome::OutOfRange}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(CalculateTest, RejectedEntryStillTakesTheUnitFactor) {
  TAntennaParameters p = DefaultParameters();
  EXPECT_EQ(Calculate(p, "", kHz), TCalculationOutcome::EntryRejected);
  // The unit is stored before the text is checked, so a later call with a row outside the table
  // would use this factor of 1000.
  EXPECT_EQ(p.FrequencyFactor, 1000);
}

TEST(CalculateTest, DecimalNumberThatIsNoWholeNumberRaisesTheConversionError) {
  // These pass the check for a decimal number and fail only when converted to a 32-bit whole
  // number, so they throw and do not return EntryRejected. The last one is one below the smallest
  // 32-bit value.
  for (const std::string entry : {"3.5", "1e6", "7.", ".", "99999999999", " -2147483649"}) {
    TAntennaParameters p = DefaultParameters();
    p.ControlByte = EarlierControlByte;
    try {
      Calculate(p, entry, MHz);
      // ADD_FAILURE lets the loop go on to the remaining entries, where FAIL would leave the test
      // at the first one.
      ADD_FAILURE() << "no conversion error for '" << entry << "'";
    } catch (const EConvertError& e) {
      // The message quotes the entry as typed, including the leading space of the last case.
      EXPECT_EQ(e.Message(), "'" + entry + "' is not a valid integer value");
    }
    EXPECT_EQ(p.ControlByte, EarlierControlByte) << entry;
    EXPECT_EQ(p.Frequency, 0) << entry;
  }
}

// ---- Arithmetic faults ----

enum class TFault { None, ZeroDivide, InvalidOp, Overflow, NoInductance };

struct TFaultCase {
  const char* Name;
  // Applied to the default set before the calculation, so a case states only what differs from a
  // working antenna.
  std::function<void(TAntennaParameters&)> Change;
  std::string_view Entry;
  int32_t Unit;
  TFault Fault;
};

class ArithmeticFaultTest : public testing::TestWithParam<TFaultCase> {};

// Turns the exception types into values a table can hold. The message is filled in only when a
// fault is caught; any other exception type passes through and gtest reports it as a failure.
TFault FaultOf(TAntennaParameters& p, std::string_view entry, int32_t unit, std::string& message) {
  try {
    Calculate(p, entry, unit);
    return TFault::None;
  } catch (const EZeroDivide& e) {
    message = e.Message();
    return TFault::ZeroDivide;
  } catch (const EInvalidOp& e) {
    message = e.Message();
    return TFault::InvalidOp;
  } catch (const EOverflow& e) {
    message = e.Message();
    return TFault::Overflow;
  } catch (const ENoInductance& e) {
    message = e.Message();
    return TFault::NoInductance;
  }
}

TEST_P(ArithmeticFaultTest, FaultAndControlByteKept) {
  const TFaultCase& c = GetParam();
  TAntennaParameters p = DefaultParameters();
  c.Change(p);
  p.ControlByte = EarlierControlByte;
  std::string message;
  EXPECT_EQ(FaultOf(p, c.Entry, c.Unit, message), c.Fault);
  switch (c.Fault) {
    case TFault::None:
      EXPECT_EQ(p.ControlByte, 0);
      break;
    case TFault::ZeroDivide:
      EXPECT_EQ(message, "Floating point division by zero");
      break;
    case TFault::InvalidOp:
      EXPECT_EQ(message, "Invalid floating point operation");
      break;
    case TFault::Overflow:
      EXPECT_EQ(message, "Floating point overflow");
      break;
    case TFault::NoInductance:
      // Only a fragment is compared because the full message contains the diameters, which differ
      // from case to case.
      EXPECT_NE(message.find("nemá kladnou indukčnost"), std::string::npos) << message;
      break;
  }
  if (c.Fault != TFault::None) {
    EXPECT_EQ(p.ControlByte, EarlierControlByte);
  }
}

// The inductance takes the logarithm of 8 a / r, with a and r the loop and wire radii. A zero loop
// gives the logarithm of zero and a zero wire a division by zero, both reported as ZeroDivide,
// while one negative diameter gives the logarithm of a negative number, an invalid operation. The
// frequency cases move the lower limit first, as their entries would otherwise come back as
// OutOfRange before any formula runs.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ArithmeticFaultTest,
    testing::Values(
        TFaultCase{"LoopDiameterZero", [](auto& p) { p.LoopDiameter = 0; }, "7", MHz,
                   TFault::ZeroDivide},
        TFaultCase{"LoopUnitFactorZero", [](auto& p) { p.LoopUnitFactor = 0; }, "7", MHz,
                   TFault::ZeroDivide},
        TFaultCase{"WireDiameterZero", [](auto& p) { p.WireDiameter = 0; }, "7", MHz,
                   TFault::ZeroDivide},
        TFaultCase{"WireUnitFactorZero", [](auto& p) { p.WireUnitFactor = 0; }, "7", MHz,
                   TFault::ZeroDivide},
        TFaultCase{"BothRadiiZero",
                   [](auto& p) {
                     // With both at zero the quotient is 0 / 0, which is an invalid operation and
                     // not a division by zero.
                     p.LoopDiameter = 0;
                     p.WireDiameter = 0;
                   },
                   "7", MHz, TFault::InvalidOp},
        TFaultCase{"LoopDiameterNegative", [](auto& p) { p.LoopDiameter = -47; }, "7", MHz,
                   TFault::InvalidOp},
        TFaultCase{"WireDiameterNegative", [](auto& p) { p.WireDiameter = -4; }, "7", MHz,
                   TFault::InvalidOp},
        // The logarithm is then taken of a positive number, but the inductance is negative.
        TFaultCase{"BothDiametersNegative",
                   [](auto& p) {
                     // The signs cancel in the quotient, 8 x -235 / -2 = 940, but the inductance
                     // is also multiplied by the negative loop radius.
                     p.LoopDiameter = -47;
                     p.WireDiameter = -4;
                   },
                   "7", MHz, TFault::NoInductance},
        // a x 8 / r below e^1.75: a negative inductance.
        TFaultCase{"LoopSmallAgainstTheWire",
                   [](auto& p) {
                     // The radii are 1 mm and 2 mm, so 8 a / r is 4, below e^1.75, which is about
                     // 5.75.
                     p.LoopDiameter = 2;
                     SelectLengthUnit(3, p.LoopDiameterUnit, p.LoopUnitFactor);  // 2 mm
                   },
                   "7", MHz, TFault::NoInductance},
        TFaultCase{"FrequencyZero", [](auto& p) { p.LowerFrequencyLimit = 0; }, "0", Hz,
                   TFault::ZeroDivide},
        TFaultCase{"FrequencyNegative", [](auto& p) { p.LowerFrequencyLimit = -100; }, "-7", Hz,
                   TFault::InvalidOp},
        TFaultCase{"BankWeightsMissing", [](auto& p) { p.BankWeights = {}; }, "7", MHz,
                   TFault::ZeroDivide},
        // A conductor length beyond the double range, found before the entry is looked at.
        TFaultCase{"WireLengthOverflow",
                   [](auto& p) {
                     // 2147483647 x 1e300 is about 2e309, above the largest double of about
                     // 1.8e308. The empty entry would otherwise give EntryRejected, so the fault
                     // also proves the order.
                     p.LoopDiameter = 2147483647;
                     p.LoopUnitFactor = 1e300;
                   },
                   "", MHz, TFault::Overflow},
        // A subnormal wire radius: the resistance exceeds the double range.
        TFaultCase{"WireResistanceOverflow",
                   [](auto& p) { p.WireUnitFactor = std::numeric_limits<double>::denorm_min(); },
                   "7", MHz, TFault::Overflow}),
    [](const auto& row) { return std::string(row.param.Name); });

// The inductance changes sign where 8 a / r = e^1.75, a loop 0.7193 times as wide as the wire.
TEST(CalculateTest, InductanceMustBePositive) {
  struct TCase {
    int32_t LoopMm;
    int32_t WireMm;
    bool Positive;
  };
  // The pair 288 and 400 gives 8 x 0.72 = 5.76, just above e^1.75 = 5.7546; 287 gives 5.74, just
  // below. Zero and negative diameters get a plain false here, although Calculate throws for them.
  for (const TCase c : {TCase{4, 4, true}, TCase{288, 400, true}, TCase{287, 400, false},
                        TCase{0, 4, false}, TCase{47, 0, false}, TCase{-47, -4, false}}) {
    TAntennaParameters p = DefaultParameters();
    p.LoopDiameter = c.LoopMm;
    p.WireDiameter = c.WireMm;
    // Both diameters are switched to millimetres so that the numbers in the table can be compared
    // directly.
    SelectLengthUnit(3, p.LoopDiameterUnit, p.LoopUnitFactor);
    SelectLengthUnit(3, p.WireDiameterUnit, p.WireUnitFactor);
    EXPECT_EQ(HasInductance(p), c.Positive) << c.LoopMm << " " << c.WireMm;
  }
}

TEST(CalculateTest, NoInductanceNamesTheGeometry) {
  TAntennaParameters p = DefaultParameters();
  // 30 / 45 is about 0.67, below the 0.72 that the message names. The message gives both diameters
  // in millimetres, although the loop is entered in centimetres.
  p.LoopDiameter = 3;  // 3 cm against 45 mm of wire
  p.WireDiameter = 45;
  p.ControlByte = EarlierControlByte;
  try {
    Calculate(p, "7", MHz);
    FAIL() << "accepted";
  } catch (const ENoInductance& error) {
    EXPECT_EQ(error.Message(),
              "Smyčka o průměru 30 mm s vodičem o průměru 45 mm nemá kladnou indukčnost: průměr "
              "smyčky musí být větší než 0,72 průměru vodiče");
  }
  EXPECT_EQ(p.ControlByte, EarlierControlByte);
  // The same geometry can be put into words without an exception: NoInductanceOf describes it and
  // Text picks the language, including the decimal sign, 0.72 here against 0,72 above.
  EXPECT_EQ(Text(NoInductanceOf(p), TLanguage::English),
            "A loop of 30 mm with a wire of 45 mm has no positive inductance: both diameters must "
            "be above zero and the loop more than 0.72 times as wide as the wire");
}

// ---- A frequency in hertz, without the entry's text ----

// Every field of the parameter set as its bit pattern, so that the paths compare bit for bit.
std::vector<uint64_t> Bits(const TAntennaParameters& p) {
  // Comparing bits tells 0 from -0 and lets a NaN equal itself, which == on doubles does not. The
  // fields are listed by hand, so a new result field is compared only once it is added here.
  std::vector<uint64_t> bits;
  for (const double value :
       {p.SkinDepth, p.WireResistance, p.Inductance, p.Capacitance, p.WireLength, p.Frequency})
    bits.push_back(std::bit_cast<uint64_t>(value));
  for (const int32_t value : {p.FrequencyFactor, p.ControlByte})
    bits.push_back(static_cast<uint32_t>(value));
  return bits;
}

// The outcome, or the fault's message, and the parameter set afterwards.
std::pair<std::string, std::vector<uint64_t>> Run(
    TAntennaParameters p,
    const std::function<TCalculationOutcome(TAntennaParameters&)>& calculate) {
  // p is a copy, so both runs of a comparison start from the same state and the caller's set stays
  // untouched.
  p.ControlByte = EarlierControlByte;
  std::string outcome;
  try {
    outcome = std::to_string(static_cast<int>(calculate(p)));
  } catch (const Exception& error) {
    // A fault becomes its message and a normal return becomes a number, so two runs match only if
    // they end in the same way.
    outcome = error.Message();
  }
  return {outcome, Bits(p)};
}

// CalculateHz(hz) against Calculate on the entry and unit the window would show for hz.
void ExpectSameAsTheEntry(const TAntennaParameters& p, int64_t hz) {
  // The ASSERT below it leaves only this helper, so a frequency that fits no unit row is reported
  // and the caller's loop goes on.
  const TFrequencyEntry entry = EntryForFrequency(hz);
  ASSERT_TRUE(entry.Fits) << hz;
  EXPECT_EQ(Run(p, [&](auto& q) { return CalculateHz(q, hz); }),
            Run(p, [&](auto& q) { return Calculate(q, entry.Text, entry.UnitIndex); }))
      << hz << " Hz as '" << entry.Text << "' in row " << entry.UnitIndex;
}

TEST(CalculateHzTest, BitForBitTheEntrysCalculation) {
  TAntennaParameters wide = DefaultParameters();
  wide.UpperFrequencyLimit = std::numeric_limits<int32_t>::max();
  wide.LowerFrequencyLimit = std::numeric_limits<int32_t>::min();
  TAntennaParameters faulty = DefaultParameters();
  faulty.BankWeights = {};
  // The default set turns most extreme values away, the wide limits let negative and very large
  // ones reach the formulas, and the empty bank makes the split itself fail. The two paths must
  // agree in the fault as well as in the result.
  for (const TAntennaParameters& p : {DefaultParameters(), wide, faulty}) {
    // The products are formed in 64 bits: 2147483647 x 1000000000 is the largest frequency that a
    // 32-bit entry in GHz can express.
    for (const int64_t hz :
         {int64_t{0}, int64_t{-7000000}, int64_t{29}, int64_t{30}, int64_t{7000000},
          int64_t{7074500}, int64_t{7000001}, int64_t{30000000}, int64_t{30000001},
          int64_t{2147483647}, int64_t{2147483647000}, int64_t{2147483647} * 1000000000,
          int64_t{-2147483648} * 1000000000})
      ExpectSameAsTheEntry(p, hz);
  }
}

TEST(CalculateHzTest, SweepOverTheBandsMatchesTheEntry) {
  const TAntennaParameters p = DefaultParameters();
  // A step prime to every unit, so that hertz, kHz and MHz entries all come up.
  for (int64_t hz = 1; hz <= 31000000; hz += 9973) ExpectSameAsTheEntry(p, hz);
  // Every value here is a whole number of kHz, and some are whole MHz, such as 11000000 after 647
  // steps.
  for (int64_t hz = 1000; hz <= 31000000; hz += 17000) ExpectSameAsTheEntry(p, hz);
}

TEST(CalculateHzTest, NoEntryHoldsItIsOutOfRangeAndChangesNothing) {
  TAntennaParameters p = DefaultParameters();
  p.ControlByte = EarlierControlByte;
  // Not whole in kHz and above 2^31 - 1 Hz: no unit row takes it.
  EXPECT_EQ(CalculateHz(p, 2147483648), TCalculationOutcome::OutOfRange);
  EXPECT_EQ(p.ControlByte, EarlierControlByte);
  // Unlike a rejected text entry, which still stores the wire length, this returns before anything
  // is calculated.
  EXPECT_EQ(p.WireLength, 0);
}

}  // namespace
}  // namespace zetl
