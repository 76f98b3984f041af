// What the calibration measures and solves for: the points the operator found, and the bank's
// unknowns beside its nominal steps. Both the fit and the fitted steps build on these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tuning_readout.h"

namespace zetl {

// The byte the operator found best at a frequency.
struct TCalibrationPoint {
  int64_t FrequencyHz = 0;
  int32_t Byte = 0;

  friend bool operator==(const TCalibrationPoint&, const TCalibrationPoint&) = default;
};

// Where a byte resonates, measured by sweeping the receiver across it with the byte on the
// line: the band noise peaked at FrequencyHz, to within UncertaintyHz (one standard
// deviation). Far finer than a point's half step.
struct TMeasuredResonance {
  int32_t Byte = 0;
  double FrequencyHz = 0;
  double UncertaintyHz = 0;

  friend bool operator==(const TMeasuredResonance&, const TMeasuredResonance&) = default;
};

// 4 x 2^k pF: the steps the split assumes.
constexpr TBankSteps NominalSteps() {
  TBankSteps steps{};
  for (int32_t k = 0; k < BankStepCount; ++k) steps[k] = BankStepF * (1 << k);
  return steps;
}

// What the loop is before any point is measured: the geometry's inductance and the operator's
// fixed capacitance, each a few per cent or picofarads off a real loop. Without a fixed
// capacitance the points alone say what it is.
struct TBankPrior {
  double InductanceH = 0;
  std::optional<double> FixedCapacitanceF;
};

// How far the geometry's inductance and the operator's fixed capacitance may be off a real
// loop, as bounds the true value lies anywhere within.
inline constexpr double InductanceTolerance = 0.10;
inline constexpr double FixedCapacitanceToleranceF = 20e-12;

// The bank's unknowns: the fixed capacitance, then the eight steps, bit 0 first.
inline constexpr int32_t BankUnknowns = 1 + BankStepCount;
using TBankCovariance = std::array<double, BankUnknowns * BankUnknowns>;  // row-major, F^2

}  // namespace zetl
