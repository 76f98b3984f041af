#include "calibration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "bank_steps_fit.h"

namespace zetl {

namespace {

using TProblem = TCalibrationFit::TProblem;
using TPointProblem = TCalibrationFit::TPointProblem;

// A point whose byte's resonance the fit puts further than this from its frequency, in the
// capacitance of 4 pF steps, was not the best byte there: a slip of the hand or the wrong band.
constexpr double FarOffSteps = 2;

constexpr double FourPiSquared = 4 * std::numbers::pi * std::numbers::pi;

// y = 1 / (4 pi^2 f^2) = L * C_total: the product the resonance fixes.
double ResonanceProduct(double frequencyHz) {
  return 1 / (FourPiSquared * frequencyHz * frequencyHz);
}

// The line's coordinates of a point: x the bank's capacitance, y the resonance product.
double X(const TCalibrationPoint& point) { return point.Byte * BankStepF; }
double Y(const TCalibrationPoint& point) {
  return ResonanceProduct(static_cast<double>(point.FrequencyHz));
}

bool IsMeasurable(const TCalibrationPoint& point) {
  return point.FrequencyHz > 0 && point.Byte >= 0 && point.Byte <= HighestControlByte;
}

double Mean(std::span<const TCalibrationPoint> points, double (*value)(const TCalibrationPoint&)) {
  double mean = 0;
  for (const TCalibrationPoint& point : points) {
    mean += value(point) / static_cast<double>(points.size());
  }
  return mean;
}

struct TLine {
  double Slope;
  double Intercept;
};

// Summed about the means, so that nothing cancels.
TLine LeastSquaresLine(std::span<const TCalibrationPoint> points) {
  const double meanX = Mean(points, X);
  const double meanY = Mean(points, Y);
  double sxx = 0;
  double sxy = 0;
  for (const TCalibrationPoint& point : points) {
    const double dx = X(point) - meanX;
    sxx += dx * dx;
    sxy += dx * (Y(point) - meanY);
  }
  const double slope = sxy / sxx;
  return {slope, meanY - slope * meanX};
}

// The fit's error over the points; nothing when a point's byte has no real resonance.
std::optional<double> RmsErrorHz(std::span<const TCalibrationPoint> points,
                                 const TCalibrationFit& fit) {
  double sumOfSquares = 0;
  for (const TCalibrationPoint& point : points) {
    const std::optional<double> f =
        BankResonanceHz(fit.InductanceH, fit.FixedCapacitanceF, point.Byte, fit.StepsF);
    if (!f) return std::nullopt;
    const double error = *f - static_cast<double>(point.FrequencyHz);
    sumOfSquares += error * error;
  }
  const double rms = std::sqrt(sumOfSquares / static_cast<double>(points.size()));
  if (!std::isfinite(rms)) return std::nullopt;
  return rms;
}

TCalibrationFit Refused(TProblem problem, std::vector<TPointProblem> pointProblems = {}) {
  TCalibrationFit fit;
  fit.Problem = problem;
  fit.PointProblems = std::move(pointProblems);
  return fit;
}

// Today's line: least squares through the points, or the model's slope through one byte.
TCalibrationFit FitLine(std::span<const TCalibrationPoint> points, double modelInductanceH) {
  const int32_t firstByte = points.front().Byte;
  const bool oneByte = std::all_of(points.begin(), points.end(),
                                   [&](const TCalibrationPoint& p) { return p.Byte == firstByte; });
  TCalibrationFit fit;
  fit.Problem = TProblem::None;
  fit.InductanceH = modelInductanceH;
  if (oneByte) {
    fit.FixedCapacitanceF = Mean(points, Y) / fit.InductanceH - X(points.front());
  } else {
    const TLine line = LeastSquaresLine(points);
    if (std::isnan(line.Slope)) return Refused(TProblem::Degenerate);
    if (line.Slope <= 0) return Refused(TProblem::Contradicting);
    fit.InductanceH = line.Slope;
    fit.FixedCapacitanceF = line.Intercept / line.Slope;
  }
  if (!(fit.InductanceH > 0) || !std::isfinite(fit.InductanceH) ||
      !std::isfinite(fit.FixedCapacitanceF)) {
    return Refused(TProblem::Degenerate);
  }
  return fit;
}

// Today's line, with the play its steps leave.
TCalibrationFit LineWithPlay(std::span<const TCalibrationPoint> points, double modelInductanceH) {
  TCalibrationFit line = FitCalibrationLine(points, modelInductanceH);
  if (line.Usable())
    if (const std::optional<TBankStepsFit> steps = FitBankSteps(points, line.InductanceH))
      line.CovarianceF2 = steps->CovarianceF2;
  return line;
}

// The points in that are not marked.
std::vector<TCalibrationPoint> Kept(std::span<const TCalibrationPoint> points,
                                    const std::vector<TPointProblem>& problems) {
  std::vector<TCalibrationPoint> kept;
  for (size_t i = 0; i < points.size(); ++i)
    if (problems[i] == TPointProblem::None) kept.push_back(points[i]);
  return kept;
}

// From three points that are not marked, the steps in place of the line: each round leaves out
// the point the fit leaves furthest off, since that one bends the fit toward itself and so puts
// good points off too. After a few rounds whatever is still off goes at once. Where the steps
// cannot be fitted, fit keeps the line, through the points left in.
void FitStepsLeavingOutFarOff(std::span<const TCalibrationPoint> points, double modelInductanceH,
                              std::vector<TPointProblem>& problems, TCalibrationFit& fit) {
  constexpr int32_t Rounds = 16;
  for (int32_t round = 0;; ++round) {
    const std::vector<TCalibrationPoint> kept = Kept(points, problems);
    // The steps are scaled by the line of the points in, so that one left out leaves no trace.
    const TCalibrationFit line = round == 0 ? fit : LineWithPlay(kept, modelInductanceH);
    if (!line.Usable()) return;
    const std::optional<TBankStepsFit> steps =
        kept.size() > 2 ? FitBankSteps(kept, line.InductanceH) : std::nullopt;
    if (!steps) {
      fit = line;
      return;
    }
    size_t worst = 0;
    for (size_t i = 1; i < kept.size(); ++i)
      if (std::fabs(steps->ResidualF[i]) > std::fabs(steps->ResidualF[worst])) worst = i;
    if (!(std::fabs(steps->ResidualF[worst]) > FarOffSteps * BankStepF)) {
      TCalibrationFit stepsFit = line;
      stepsFit.InductanceH = steps->InductanceH;
      stepsFit.FixedCapacitanceF = steps->FixedCapacitanceF;
      stepsFit.StepsF = steps->StepsF;
      stepsFit.CovarianceF2 = steps->CovarianceF2;
      if (const std::optional<double> rms = RmsErrorHz(kept, stepsFit)) {
        stepsFit.RmsErrorHz = *rms;
        fit = stepsFit;
      }
      return;
    }
    // Back from the kept points' order to all points'.
    for (size_t i = 0, k = 0; i < points.size(); ++i) {
      if (problems[i] != TPointProblem::None) continue;
      if (k == worst ||
          (round == Rounds && std::fabs(steps->ResidualF[k]) > FarOffSteps * BankStepF))
        problems[i] = TPointProblem::FarOff;
      ++k;
    }
  }
}

}  // namespace

TCalibrationFit FitCalibrationLine(std::span<const TCalibrationPoint> points,
                                   double modelInductanceH) {
  if (points.empty()) return Refused(TProblem::NoPoints);
  if (!std::all_of(points.begin(), points.end(), IsMeasurable)) {
    return Refused(TProblem::Degenerate);
  }
  TCalibrationFit fit = FitLine(points, modelInductanceH);
  if (!fit.Usable()) return fit;
  const std::optional<double> rms = RmsErrorHz(points, fit);
  if (!rms) return Refused(TProblem::Degenerate);
  fit.RmsErrorHz = *rms;
  return fit;
}

TCalibrationFit FitCalibration(std::span<const TCalibrationPoint> points, double modelInductanceH) {
  const TCalibrationFit line = LineWithPlay(points, modelInductanceH);
  // One or two points say nothing about the steps; a point no bank can give is no measure.
  if (points.size() <= 2 || !std::all_of(points.begin(), points.end(), IsMeasurable)) return line;
  // A point at fault is left out and named, never allowed to bend the fit or refuse what the
  // others give: with it the line would have been no better.
  // A point far enough off bends the line's inductance so that good points seem to contradict
  // each other; the model's, a few per cent off, no point can bend. Whichever leaves fewer out.
  std::vector<bool> contradicting = ContradictingPoints(points, modelInductanceH);
  if (line.Usable()) {
    std::vector<bool> byLine = ContradictingPoints(points, line.InductanceH);
    if (std::count(byLine.begin(), byLine.end(), true) <
        std::count(contradicting.begin(), contradicting.end(), true))
      contradicting = std::move(byLine);
  }
  std::vector<TPointProblem> problems;
  for (const bool contradicts : contradicting)
    problems.push_back(contradicts ? TPointProblem::Contradicting : TPointProblem::None);
  const std::vector<TCalibrationPoint> kept = Kept(points, problems);
  TCalibrationFit fit = LineWithPlay(kept, modelInductanceH);
  if (!fit.Usable()) {
    const bool anyContradicting = kept.size() < points.size();
    return Refused(anyContradicting ? TProblem::Contradicting : fit.Problem,
                   anyContradicting ? problems : std::vector<TPointProblem>{});
  }
  FitStepsLeavingOutFarOff(points, modelInductanceH, problems, fit);
  if (std::any_of(problems.begin(), problems.end(),
                  [](TPointProblem problem) { return problem != TPointProblem::None; }))
    fit.PointProblems = std::move(problems);
  return fit;
}

TBankSteps FittedSteps(const TCalibrationFit& fit) { return fit.StepsF.value_or(NominalSteps()); }

namespace {

TCalibratedByte NoByte() { return {0, false, std::numeric_limits<double>::quiet_NaN()}; }

// With real steps the resonances do not fall in the bytes' order, so every byte is tried.
int32_t NearestResonanceByte(const TCalibrationFit& fit, double frequencyHz) {
  int32_t nearest = 0;
  double nearestOffset = std::numeric_limits<double>::infinity();
  for (int32_t byte = 0; byte <= HighestControlByte; ++byte) {
    const std::optional<double> resonance = CalibratedResonanceHz(fit, byte);
    if (!resonance) continue;
    const double offset = std::fabs(*resonance - frequencyHz) / frequencyHz;
    if (offset < nearestOffset) {
      nearest = byte;
      nearestOffset = offset;
    }
  }
  return nearest;
}

}  // namespace

TCalibratedByte CalibratedByte(const TCalibrationFit& fit, double frequencyHz) {
  if (!fit.Usable() || !(frequencyHz > 0) || !std::isfinite(frequencyHz)) return NoByte();
  // A very low frequency makes the need infinite, never NaN: it is out of range like any other.
  const double needF = ResonanceProduct(frequencyHz) / fit.InductanceH - fit.FixedCapacitanceF;
  const TBankSteps steps = FittedSteps(fit);
  const double fullBankF = BankCapacitanceF(HighestControlByte, fit.StepsF);
  // Half a step either side of the bank's ends still lands on them.
  const bool inBankRange = needF >= -steps[0] / 2 && needF <= fullBankF + steps[0] / 2;
  if (fit.StepsF) return {NearestResonanceByte(fit, frequencyHz), inBankRange, needF};
  const double nearest =
      std::clamp(std::floor(needF / BankStepF + 0.5), 0.0, double{HighestControlByte});
  return {static_cast<int32_t>(nearest), inBankRange, needF};
}

std::optional<double> CalibratedResonanceHz(const TCalibrationFit& fit, int32_t byte) {
  if (!fit.Usable()) return std::nullopt;
  return BankResonanceHz(fit.InductanceH, fit.FixedCapacitanceF, byte, fit.StepsF);
}

std::optional<double> FitUncertaintySteps(const TCalibrationFit& fit, double frequencyHz) {
  const TCalibratedByte byte = CalibratedByte(fit, frequencyHz);
  if (std::isnan(byte.NeedF)) return std::nullopt;
  return std::sqrt(BankVarianceF2(fit.CovarianceF2, byte.Byte)) / BankStepF;
}

}  // namespace zetl
