#include "tuning.h"

#include <cmath>

#include "errors.h"
#include "frequency_text.h"
#include "number_text.h"

namespace zetl {

namespace {

// The calculation runs in 80-bit extended precision; every stored result is a double.
constexpr long double Pi = 3.1415926535897932385L;
constexpr long double TwoPi = 6.283185307179586477L;
constexpr long double FourPiSquared = Pi * Pi * 4;

// The smallest magnitude that rounds to infinity as a double: DBL_MAX plus half an ulp.
constexpr long double DoubleOverflowThreshold = 0x1p1024L - 0x1p970L;

// The arithmetic faults are found by looking at the operands, which stays deterministic
// under any optimisation, instead of through the floating-point status flags.

double Stored(long double value) {
  if (std::fabs(value) >= DoubleOverflowThreshold) throw EOverflow();
  return static_cast<double>(value);
}

long double Divide(long double dividend, long double divisor) {
  if (divisor == 0) {
    if (dividend == 0) throw EInvalidOp();
    throw EZeroDivide();
  }
  return dividend / divisor;
}

long double SquareRoot(long double value) {
  if (value < 0) throw EInvalidOp();
  return std::sqrt(value);
}

long double Ln(long double value) {
  if (value == 0) throw EZeroDivide();
  if (value < 0) throw EInvalidOp();
  return std::log(value);
}

double WireRadius(const TAntennaParameters& p) {
  return Stored(p.WireDiameter * static_cast<long double>(p.WireUnitFactor) / 2);
}

// Skin depth, resistance, inductance and resonant capacitance at p.Frequency, each stored
// in p. Returns the capacitance left for the bank once the base capacitance is taken off.
double ComputeResonance(TAntennaParameters& p) {
  const long double f = p.Frequency;
  const long double mur = p.RelativePermeability;
  const long double mu0 = p.VacuumPermeability;
  const long double sigma = p.Conductivity;

  const double wireRadius = WireRadius(p);
  p.SkinDepth = Stored(SquareRoot(Divide(2, TwoPi * f * mur * mu0 * sigma)));
  p.WireResistance = Stored(Divide(p.WireLength, TwoPi * wireRadius * sigma * p.SkinDepth));
  p.Inductance = LoopInductance(p);
  // A negative inductance would give a negative capacitance and an empty bank, sent as such.
  if (!(p.Inductance > 0)) throw ENoInductance(NoInductanceOf(p));
  p.Capacitance = Stored(Divide(1, f * f * FourPiSquared * p.Inductance));
  return Stored(p.Capacitance -
                p.ParasiticCapacitance * static_cast<long double>(p.CapacitanceUnitFactor));
}

// Largest step first; a step goes in when the remainder is at least its capacitance, and
// what is left after the smallest step is dropped.
int32_t SplitOverBank(const std::array<double, 8>& bankWeights, double remaining) {
  int32_t controlByte = 0;
  for (int k = 7; k >= 0; --k) {
    const double weight = bankWeights[static_cast<size_t>(k)];
    if (Divide(remaining, weight) >= 1) {
      remaining = Stored(static_cast<long double>(remaining) - weight);
      controlByte += 1 << k;
    }
  }
  return controlByte;
}

// Steps 3 to 7, once p.Frequency holds the entry's product.
TCalculationOutcome CalculateAtFrequency(TAntennaParameters& p) {
  if (p.Frequency > p.UpperFrequencyLimit || p.Frequency < p.LowerFrequencyLimit) {
    return TCalculationOutcome::OutOfRange;
  }
  const double remaining = ComputeResonance(p);
  p.ControlByte = SplitOverBank(p.BankWeights, remaining);
  return TCalculationOutcome::Accepted;
}

void StoreWireLength(TAntennaParameters& p) {
  p.WireLength = Stored(p.LoopDiameter * Pi * p.LoopUnitFactor);
}

}  // namespace

double LoopInductance(const TAntennaParameters& p) {
  const long double mur = p.RelativePermeability;
  const long double mu0 = p.VacuumPermeability;
  // The loop radius is not stored: it goes into the inductance at full precision.
  const long double loopRadius = p.LoopDiameter * static_cast<long double>(p.LoopUnitFactor) / 2;
  return Stored((Ln(Divide(loopRadius * 8, WireRadius(p))) - 1.75L) * (mur * mu0 * loopRadius));
}

bool HasInductance(const TAntennaParameters& p) {
  try {
    return LoopInductance(p) > 0;
  } catch (const EMathError&) {
    return false;
  }
}

TNoInductance NoInductanceOf(const TAntennaParameters& p) {
  return {p.LoopDiameter * p.LoopUnitFactor * 1000, p.WireDiameter * p.WireUnitFactor * 1000};
}

TCalculationOutcome Calculate(TAntennaParameters& p, std::string_view entry,
                              int32_t frequencyUnitIndex) {
  StoreWireLength(p);

  const bool entryIsNumber = IsDecimalNumberText(entry);
  SelectFrequencyUnit(frequencyUnitIndex, p.FrequencyFactor);
  if (!entryIsNumber) return TCalculationOutcome::EntryRejected;

  const int32_t wholeNumber = StrToInt(entry);
  // 64-bit product: "3" with "GHz" must not wrap around.
  p.Frequency = static_cast<double>(int64_t{wholeNumber} * p.FrequencyFactor);
  return CalculateAtFrequency(p);
}

TCalculationOutcome CalculateHz(TAntennaParameters& p, int64_t hz) {
  const std::optional<TFrequencyUnitChoice> unit = FrequencyUnitFor(hz);
  if (!unit) return TCalculationOutcome::OutOfRange;
  StoreWireLength(p);
  SelectFrequencyUnit(unit->UnitIndex, p.FrequencyFactor);
  p.Frequency = static_cast<double>(int64_t{unit->Whole} * p.FrequencyFactor);
  return CalculateAtFrequency(p);
}

}  // namespace zetl
