// Calibration against the real loop. Its resonance obeys 1 / (4 pi^2 f^2) = L (C + b * 4 pF),
// a straight line in the byte b, so a few measured points give the loop's real inductance L
// and fixed capacitance C, and from them the byte for any frequency. The program's own model
// is a few per cent off, which on the higher bands is many times the loop's bandwidth.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tuning_readout.h"

namespace zetl {

// The byte the operator found best at a frequency.
struct TCalibrationPoint {
  int64_t FrequencyHz = 0;
  int32_t Byte = 0;

  friend bool operator==(const TCalibrationPoint&, const TCalibrationPoint&) = default;
};

struct TCalibrationFit {
  enum class TProblem {
    None,
    NoPoints,
    Contradicting,  // a higher byte gave a higher frequency: the line does not fall
    Degenerate,     // no real, positive loop fits the points
  };

  TProblem Problem = TProblem::NoPoints;
  // Meaningful only when Usable().
  double InductanceH = 0;
  double FixedCapacitanceF = 0;
  double RmsErrorHz = 0;  // between each point's frequency and the fit's for its byte

  bool Usable() const { return Problem == TProblem::None; }
};

// With two or more distinct bytes, the least-squares line through the points. With one, the
// line through their mean with the slope modelInductanceH (LoopInductance of the current loop),
// since one byte says nothing about the slope. A point needs a positive frequency and a byte
// of 0..255, or the fit is Degenerate.
TCalibrationFit FitCalibration(std::span<const TCalibrationPoint> points, double modelInductanceH);

struct TCalibratedByte {
  int32_t Byte = 0;          // nearest whole step (halves up), held within 0..255
  bool InBankRange = false;  // the need lies within -2 pF .. 1022 pF
  double NeedF = 0;          // the capacitance the bank must add
};

// The byte for frequencyHz under a usable fit. An unusable fit or a frequency that is not a
// finite positive number gives Byte 0, InBankRange false and NeedF NaN.
TCalibratedByte CalibratedByte(const TCalibrationFit& fit, double frequencyHz);

// The frequency the fit puts the loop's resonance at for byte; nothing for an unusable fit, a
// byte outside 0..255 or one at which the fit leaves no positive capacitance.
std::optional<double> CalibratedResonanceHz(const TCalibrationFit& fit, int32_t byte);

}  // namespace zetl
