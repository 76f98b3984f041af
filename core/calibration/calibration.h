// Calibration against the real loop. Its resonance obeys 1 / (4 pi^2 f^2) = L (C + bank(b)),
// where the bank adds the capacitance of each step whose bit is set in the byte b. The points
// measure the products L C and L c_k; what they do not measure stays the model's: the geometry's
// inductance, the operator's fixed capacitance and the nominal steps, each within its tolerance.
// The program's own model is a few per cent off, which on the higher bands is many times the
// loop's bandwidth.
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
  // other points', or the steps fitted to the others leave it more than two steps off. A
  // measured resonance is far off where the fit to all the others puts its byte more than four
  // of their joint standard deviations and a quarter of a step from it.
  enum class TPointProblem { None, Contradicting, FarOff };
  // Why a usable fit is the model's loop, moved only by the points' mean capacitance (or not at
  // all): what the points alone gave no real loop can be.
  enum class TCaution {
    None,
    NegativeFixedCapacitance,  // the points put the fixed capacitance below zero
    InductanceFarFromModel,    // the points put the inductance far from the geometry's
  };

  TProblem Problem = TProblem::NoPoints;
  TCaution Caution = TCaution::None;
  // Meaningful only when Usable().
  double InductanceH = 0;
  double FixedCapacitanceF = 0;
  // Between each point's or measured resonance's frequency and the fit's for its byte.
  double RmsErrorHz = 0;
  // The fitted steps; none only for FitCalibrationLine's 4 pF steps.
  std::optional<TBankSteps> StepsF;
  // Of the fixed capacitance and the steps, the points' play and the prior's tolerance.
  TBankCovariance CovarianceF2{};
  // One entry for each point, in their order, when a point is at fault and left out; else empty.
  // A usable fit stands on the points that are not.
  std::vector<TPointProblem> PointProblems;
  // How far each point's byte resonates from its frequency under the fit, in the capacitance of
  // 4 pF steps (positive: the loop needs more than the byte gives), left-out points too.
  std::vector<double> ResidualSteps;
  // The same for the measured resonances, in their order: their problems (empty when none is at
  // fault), their residuals in steps, and the measured frequency less the fit's resonance for
  // the byte (NaN where it gives none).
  std::vector<TPointProblem> MeasuredProblems;
  std::vector<double> MeasuredResidualSteps;
  std::vector<double> MeasuredResidualHz;
  // Of the points the fit stands on: how many have their own byte as the fit's byte for their
  // frequency, and the largest residual.
  int32_t ExactPoints = 0;
  double WorstResidualSteps = 0;
  // The frequencies the points and measured resonances the fit stands on span; beyond them the
  // fit only extrapolates.
  double LowestPointHz = 0;
  double HighestPointHz = 0;
  // What the fit was drawn toward: beyond the points' span it does not stray far from it.
  TBankPrior Model;
  // Each byte's resonance under the fit, NaN where it has none: the byte for a frequency is
  // looked up here, not computed 256 times over.
  std::array<double, HighestControlByte + 1> ResonancesHz{};

  bool Usable() const { return Problem == TProblem::None; }
};

// The fit for the points and the measured resonances: the products L C and L c_k each drawn
// toward the prior by its tolerance, so that a few points pin what they measure (the loop's
// capacitance near their frequencies) and leave the rest near the model, and many points pin
// every step. A point weighs as half a step of play; a measured resonance as its uncertainty,
// so that where both are they disagree the measurements win, and ten or so measured bytes
// alone pin every step. Points and measurements at fault are named and left out. A fit that puts
// the fixed capacitance below zero or the inductance far from the geometry's is not used: the
// model moved by the observations' mean capacitance (where that stays real; else the model
// itself) stands instead, with its Caution. A point needs a positive frequency and a byte of
// 0..255, a measured resonance also a finite positive uncertainty, or the fit is Degenerate.
TCalibrationFit FitCalibration(std::span<const TCalibrationPoint> points, const TBankPrior& prior,
                               std::span<const TMeasuredResonance> measured = {});
// The same without the operator's fixed capacitance: the points alone say what it is.
TCalibrationFit FitCalibration(std::span<const TCalibrationPoint> points, double modelInductanceH,
                               std::span<const TMeasuredResonance> measured = {});

// The straight line alone, whatever the number of points: with two distinct bytes the least-
// squares line through them, with one byte the line through the points' mean with the model's
// slope. What the fitted steps are measured against.
TCalibrationFit FitCalibrationLine(std::span<const TCalibrationPoint> points,
                                   double modelInductanceH);

// The steps a usable fit gives the bank: its fitted ones, or the nominal ones of the line.
TBankSteps FittedSteps(const TCalibrationFit& fit);

struct TCalibratedByte {
  int32_t Byte = 0;          // see CalibratedByte
  bool InBankRange = false;  // the need lies within half the smallest step of the bank's ends
  double NeedF = 0;          // the capacitance the bank must add
  // Beyond the points' span where they do not pin the loop: the byte is the model's, or a
  // neighbour of it.
  bool BesideTheModel = false;
};

// The byte for frequencyHz under a usable fit: on the line the nearest whole step (halves up),
// held within 0..255; with fitted steps the byte, among all 256, whose resonance lies nearest
// (the smaller byte on a tie), which a split of the need would not always choose. Beyond the
// points' span, where the fit's play at that byte exceeds a step, the points do not pin the loop
// there: the byte is the nearest of the model's byte and its two neighbours. An unusable
// fit or a frequency that is not a finite positive number gives Byte 0, InBankRange false and
// NeedF NaN.
TCalibratedByte CalibratedByte(const TCalibrationFit& fit, double frequencyHz);

// The frequency the fit puts the loop's resonance at for byte; nothing for an unusable fit, a
// byte outside 0..255 or one at which the fit leaves no positive capacitance.
std::optional<double> CalibratedResonanceHz(const TCalibrationFit& fit, int32_t byte);

// The model's own byte for frequencyHz: the nearest whole step of what the model needs there.
int32_t ModelByte(const TBankPrior& model, double frequencyHz);

// Whether frequencyHz lies outside the frequencies of the points and measured resonances a usable
// fit stands on, where
// its byte is an extrapolation the operator should hear of when it differs from the model's.
bool OutsidePointSpan(const TCalibrationFit& fit, double frequencyHz);

// Where the fit's byte for frequencyHz is an extrapolation beyond the points' span that differs
// from the model's byte: both bytes. None inside the span, for an unusable fit, or where the
// two agree.
struct TExtrapolatedByte {
  int32_t Calibrated = 0;
  int32_t Model = 0;
};
std::optional<TExtrapolatedByte> ExtrapolatedByte(const TCalibrationFit& fit, double frequencyHz);

// How far the fit's capacitance may be off at the byte CalibratedByte gives for frequencyHz: one
// standard deviation, in 4 pF steps. Nothing where CalibratedByte gives no byte.
std::optional<double> FitUncertaintySteps(const TCalibrationFit& fit, double frequencyHz);

}  // namespace zetl
