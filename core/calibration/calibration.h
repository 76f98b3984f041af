// Calibration against the real loop. Its resonance obeys 1 / (4 pi^2 f^2) = L (C + bank(b)),
// where the bank adds the capacitance of each step whose bit is set in the byte b. One or two
// points give the straight line bank(b) = b x 4 pF, that is the loop's real inductance L and
// fixed capacitance C; three or more also fit each step's own capacitance, drawn toward its
// nominal value where the points say little. The program's own model is a few per cent off,
// which on the higher bands is many times the loop's bandwidth.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calibration_point.h"
#include "tuning_readout.h"

namespace zetl {

struct TCalibrationFit {
  enum class TProblem {
    None,
    NoPoints,
    Contradicting,  // the bank cannot give the bytes at those frequencies (see PointProblems)
    Degenerate,     // no real, positive loop fits the points
  };
  // Why a point is left out of a fit: the bank cannot give its byte at its frequency beside the
  // other points', or the steps fitted to the others leave it more than two steps off.
  enum class TPointProblem { None, Contradicting, FarOff };

  TProblem Problem = TProblem::NoPoints;
  // Meaningful only when Usable().
  double InductanceH = 0;
  double FixedCapacitanceF = 0;
  double RmsErrorHz = 0;  // between each point's frequency and the fit's for its byte
  // The fitted steps from three points on; none for the line's 4 pF steps.
  std::optional<TBankSteps> StepsF;
  // Of the fixed capacitance and the steps, the points' play and the steps' tolerance.
  TBankCovariance CovarianceF2{};
  // One entry for each point, in their order, when a point is at fault and left out; else empty.
  // A usable fit stands on the points that are not.
  std::vector<TPointProblem> PointProblems;

  bool Usable() const { return Problem == TProblem::None; }
};

// With one or two points, today's line: with two distinct bytes the line through them, with one
// byte the line through the points' mean with the slope modelInductanceH (LoopInductance of the
// current loop), since one byte says nothing about the slope. With three or more, the steps
// fitted around that line. A point needs a positive frequency and a byte of 0..255, or the fit
// is Degenerate.
TCalibrationFit FitCalibration(std::span<const TCalibrationPoint> points, double modelInductanceH);

// Today's straight line alone, whatever the number of points: what the steps are measured
// against.
TCalibrationFit FitCalibrationLine(std::span<const TCalibrationPoint> points,
                                   double modelInductanceH);

// The steps a usable fit gives the bank: its fitted ones, or the nominal ones of the line.
TBankSteps FittedSteps(const TCalibrationFit& fit);

struct TCalibratedByte {
  int32_t Byte = 0;          // see CalibratedByte
  bool InBankRange = false;  // the need lies within half the smallest step of the bank's ends
  double NeedF = 0;          // the capacitance the bank must add
};

// The byte for frequencyHz under a usable fit: on the line the nearest whole step (halves up),
// held within 0..255; with fitted steps the byte, among all 256, whose resonance lies nearest
// (the smaller byte on a tie), which a split of the need would not always choose. An unusable
// fit or a frequency that is not a finite positive number gives Byte 0, InBankRange false and
// NeedF NaN.
TCalibratedByte CalibratedByte(const TCalibrationFit& fit, double frequencyHz);

// The frequency the fit puts the loop's resonance at for byte; nothing for an unusable fit, a
// byte outside 0..255 or one at which the fit leaves no positive capacitance.
std::optional<double> CalibratedResonanceHz(const TCalibrationFit& fit, int32_t byte);

// How far the fit's capacitance may be off at the byte CalibratedByte gives for frequencyHz: one
// standard deviation, in 4 pF steps. Nothing where CalibratedByte gives no byte.
std::optional<double> FitUncertaintySteps(const TCalibrationFit& fit, double frequencyHz);

}  // namespace zetl
