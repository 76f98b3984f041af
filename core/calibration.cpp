/*
 * Fits a loop's inductance and fixed capacitance to measured pairs of frequency and bank byte,
 * then uses the fit to convert either one into the other. FitCalibration checks the points, solves
 * for the two constants and runs them back through BankResonanceHz before it reports a usable fit.
 * CalibratedByte and CalibratedResonanceHz take that fit by reference and give NaN or nothing when
 * it was refused. All state travels in the arguments and results.
 */
#include "calibration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zetl {

namespace {

using TProblem = TCalibrationFit::TProblem;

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

// Checked before any arithmetic, because a zero frequency would divide by zero in
// ResonanceProduct.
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

// With y = L * (x + C), the slope is the inductance L and the intercept is the product L * C, not
// C itself.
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
  // Needs at least two distinct bytes: with one, sxx has no real spread to divide by, which is why
  // FitCalibration handles that case apart.
  const double slope = sxy / sxx;
  return {slope, meanY - slope * meanX};
}

// The fit's error over the points; nothing when a point's byte has no real resonance.
std::optional<double> RmsErrorHz(std::span<const TCalibrationPoint> points, double inductanceH,
                                 double fixedCapacitanceF) {
  // The line minimises the error in the resonance product; this measures the misfit in hertz
  // instead, and doubles as the check that the fit resonates at every measured byte.
  double sumOfSquares = 0;
  for (const TCalibrationPoint& point : points) {
    const std::optional<double> f = BankResonanceHz(inductanceH, fixedCapacitanceF, point.Byte);
    if (!f) return std::nullopt;
    const double error = *f - static_cast<double>(point.FrequencyHz);
    sumOfSquares += error * error;
  }
  const double rms = std::sqrt(sumOfSquares / static_cast<double>(points.size()));
  if (!std::isfinite(rms)) return std::nullopt;
  return rms;
}

// The figures keep their zero defaults, so Problem is what tells a refusal from a result.
TCalibrationFit Refused(TProblem problem) {
  TCalibrationFit fit;
  fit.Problem = problem;
  return fit;
}

}  // namespace

TCalibrationFit FitCalibration(std::span<const TCalibrationPoint> points, double modelInductanceH) {
  if (points.empty()) return Refused(TProblem::NoPoints);
  if (!std::all_of(points.begin(), points.end(), IsMeasurable)) {
    return Refused(TProblem::Degenerate);
  }

  const int32_t firstByte = points.front().Byte;
  // Repeated measurements at the same byte count as one byte, however many there are.
  const bool oneByte = std::all_of(points.begin(), points.end(),
                                   [&](const TCalibrationPoint& p) { return p.Byte == firstByte; });
  double inductanceH = modelInductanceH;
  double fixedCapacitanceF = 0;
  if (oneByte) {
    // Solves meanY = L * (x + C) for C. If meanY / L comes to 140 pF at byte 10, which is 40 pF of
    // bank, the fixed part is 100 pF.
    fixedCapacitanceF = Mean(points, Y) / inductanceH - X(points.front());
  } else {
    const TLine line = LeastSquaresLine(points);
    // NaN compares false with everything, so the sign test below would let it through.
    if (std::isnan(line.Slope)) return Refused(TProblem::Degenerate);
    // Byte 10 at 7.0 MHz and byte 20 at 7.1 MHz give a smaller y at a larger x, hence a negative
    // slope.
    if (line.Slope <= 0) return Refused(TProblem::Contradicting);
    inductanceH = line.Slope;
    fixedCapacitanceF = line.Intercept / line.Slope;
  }

  // The negated comparison also refuses a NaN model inductance. A negative fixed capacitance
  // passes here and is refused only if some point then has no resonance.
  if (!(inductanceH > 0) || !std::isfinite(inductanceH) || !std::isfinite(fixedCapacitanceF)) {
    return Refused(TProblem::Degenerate);
  }
  const std::optional<double> rms = RmsErrorHz(points, inductanceH, fixedCapacitanceF);
  if (!rms) return Refused(TProblem::Degenerate);
  return {TProblem::None, inductanceH, fixedCapacitanceF, *rms};
}

TCalibratedByte CalibratedByte(const TCalibrationFit& fit, double frequencyHz) {
  if (!fit.Usable() || !(frequencyHz > 0) || !std::isfinite(frequencyHz)) {
    return {0, false, std::numeric_limits<double>::quiet_NaN()};
  }
  // A very low frequency makes the need infinite, never NaN: it is out of range like any other.
  const double needF = ResonanceProduct(frequencyHz) / fit.InductanceH - fit.FixedCapacitanceF;
  const double steps = needF / BankStepF;
  // Half a step either side of the bank's ends still rounds onto them.
  const bool inBankRange = steps >= -0.5 && steps <= HighestControlByte + 0.5;
  // Clamping comes before the cast, since converting an infinite double to an integer is
  // undefined. A need of 250 pF is 62.5 steps and gives 63; 1030 pF is 257.5 steps and gives 255
  // with InBankRange false, so the byte alone does not show that the frequency is out of reach.
  const double nearest = std::clamp(std::floor(steps + 0.5), 0.0, double{HighestControlByte});
  return {static_cast<int32_t>(nearest), inBankRange, needF};
}

// Feeding in a byte from CalibratedByte seldom returns the exact starting frequency, because that
// byte was rounded to a whole step.
std::optional<double> CalibratedResonanceHz(const TCalibrationFit& fit, int32_t byte) {
  if (!fit.Usable()) return std::nullopt;
  return BankResonanceHz(fit.InductanceH, fit.FixedCapacitanceF, byte);
}

}  // namespace zetl
