#include "bank_steps_fit.h"

#include <cmath>
#include <numbers>

namespace zetl {

namespace {

constexpr int32_t N = BankUnknowns;
constexpr double pF = 1e-12;
// A byte is a whole step, so a point says only that its byte's resonance lies within half a
// step of its frequency. On the line a step moves L C by L x 4 pF at every byte, so that half
// step is the same 2 pF for every point; spread evenly over it, its standard deviation is
// 2 pF / sqrt(3).
constexpr double PointDeviationPF = 2 / std::numbers::sqrt3;
constexpr double StepPF = BankStepF / pF;

double Capacitance(const TCalibrationPoint& point, double inductanceH) {
  const double w = 2 * std::numbers::pi * static_cast<double>(point.FrequencyHz);
  return 1 / (w * w * inductanceH);
}

// The row of the model for a byte: the fixed capacitance, then its bits.
std::array<double, N> Row(int32_t byte) {
  std::array<double, N> row{1};
  for (int32_t k = 0; k < BankStepCount; ++k) row[1 + k] = (byte >> k) & 1;
  return row;
}

using TMatrix = std::array<double, N * N>;
using TVector = std::array<double, N>;

// In place, the lower triangle; false when the matrix is not positive definite.
bool Cholesky(TMatrix& a) {
  for (int32_t j = 0; j < N; ++j) {
    double d = a[j * N + j];
    for (int32_t k = 0; k < j; ++k) d -= a[j * N + k] * a[j * N + k];
    if (!(d > 0)) return false;
    a[j * N + j] = std::sqrt(d);
    for (int32_t i = j + 1; i < N; ++i) {
      double s = a[i * N + j];
      for (int32_t k = 0; k < j; ++k) s -= a[i * N + k] * a[j * N + k];
      a[i * N + j] = s / a[j * N + j];
    }
  }
  return true;
}

TVector CholeskySolve(const TMatrix& l, TVector b) {
  for (int32_t i = 0; i < N; ++i) {
    for (int32_t k = 0; k < i; ++k) b[i] -= l[i * N + k] * b[k];
    b[i] /= l[i * N + i];
  }
  for (int32_t i = N - 1; i >= 0; --i) {
    for (int32_t k = i + 1; k < N; ++k) b[i] -= l[k * N + i] * b[k];
    b[i] /= l[i * N + i];
  }
  return b;
}

}  // namespace

double BankVarianceF2(const TBankCovariance& covariance, int32_t byte) {
  const std::array<double, N> row = Row(byte);
  double variance = 0;
  for (int32_t i = 0; i < N; ++i)
    for (int32_t j = 0; j < N; ++j) variance += row[i] * covariance[i * N + j] * row[j];
  return variance;
}

double StepToleranceF(int32_t step) { return 0.05 * NominalSteps()[step] + 1 * pF; }

// The points fix only the products L C and L c_k: any L fits them as well as any other with the
// capacitances scaled to match. So the fit is linear: in the line's L, the capacitances z = 1 /
// (w^2 L) = C + sum b_k c_k by weighted least squares, the steps drawn toward their nominal
// values by their tolerance (the fixed capacitance left free: the points always see it), which
// is one 9 x 9 system of normal equations. L is then the one that puts the steps nearest their
// nominal values, each weighed by its tolerance.
std::optional<TBankStepsFit> FitBankSteps(std::span<const TCalibrationPoint> points,
                                          double lineInductanceH) {
  const TBankSteps nominal = NominalSteps();
  TMatrix normal{};
  TVector right{};
  constexpr double pointWeight = 1 / (PointDeviationPF * PointDeviationPF);
  for (const TCalibrationPoint& point : points) {
    const std::array<double, N> row = Row(point.Byte);
    const double z = Capacitance(point, lineInductanceH) / pF;
    for (int32_t i = 0; i < N; ++i) {
      if (row[i] == 0) continue;
      right[i] += pointWeight * z;
      for (int32_t j = 0; j < N; ++j) normal[i * N + j] += pointWeight * row[j];
    }
  }
  std::array<double, BankStepCount> stepWeight{};
  for (int32_t k = 0; k < BankStepCount; ++k) {
    const double tolerancePF = StepToleranceF(k) / pF;
    stepWeight[k] = 1 / (tolerancePF * tolerancePF);
    normal[(1 + k) * N + 1 + k] += stepWeight[k];
    right[1 + k] += stepWeight[k] * nominal[k] / pF;
  }
  if (!Cholesky(normal)) return std::nullopt;
  const TVector x = CholeskySolve(normal, right);

  double weighedProducts = 0;
  double weighedSquares = 0;
  for (int32_t k = 0; k < BankStepCount; ++k) {
    weighedProducts += stepWeight[k] * x[1 + k] * nominal[k] / pF;
    weighedSquares += stepWeight[k] * x[1 + k] * x[1 + k];
  }
  const double scale = weighedProducts / weighedSquares;  // the line's L over the fit's
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;

  TBankStepsFit fit;
  fit.InductanceH = lineInductanceH / scale;
  fit.FixedCapacitanceF = x[0] * scale * pF;
  for (int32_t k = 0; k < BankStepCount; ++k) {
    fit.StepsF[k] = x[1 + k] * scale * pF;
    if (!(fit.StepsF[k] > 0)) return std::nullopt;
  }
  for (int32_t column = 0; column < N; ++column) {
    TVector unit{};
    unit[column] = 1;
    const TVector inverse = CholeskySolve(normal, unit);
    for (int32_t row = 0; row < N; ++row)
      fit.CovarianceF2[row * N + column] = inverse[row] * scale * scale * pF * pF;
  }
  for (const TCalibrationPoint& point : points) {
    const std::array<double, N> row = Row(point.Byte);
    double modelPF = 0;
    for (int32_t i = 0; i < N; ++i) modelPF += row[i] * x[i];
    fit.ResidualF.push_back((Capacitance(point, lineInductanceH) / pF - modelPF) * scale * pF);
  }
  return fit;
}

std::vector<bool> ContradictingPoints(std::span<const TCalibrationPoint> points,
                                      double inductanceH) {
  // Only the extremes of each byte's capacitances can contradict, so each point is held
  // against at most 256 bytes, whatever the number of points.
  struct TSpan {
    bool Any = false;
    double Lowest = 0;
    double Highest = 0;
  };
  std::array<TSpan, HighestControlByte + 1> spans{};
  for (const TCalibrationPoint& point : points) {
    TSpan& span = spans[point.Byte];
    const double z = Capacitance(point, inductanceH) / pF;
    span.Lowest = span.Any ? std::min(span.Lowest, z) : z;
    span.Highest = span.Any ? std::max(span.Highest, z) : z;
    span.Any = true;
  }
  const TBankSteps nominal = NominalSteps();
  std::vector<bool> contradicting;
  for (const TCalibrationPoint& point : points) {
    const double z = Capacitance(point, inductanceH) / pF;
    bool found = false;
    for (int32_t other = 0; other <= HighestControlByte && !found; ++other) {
      if (!spans[other].Any) continue;
      // The range of C(point's byte) - C(other) with every step within twice its tolerance.
      double lowest = 0;
      double highest = 0;
      for (int32_t k = 0; k < BankStepCount; ++k) {
        const int32_t bit = ((point.Byte >> k) & 1) - ((other >> k) & 1);
        const double play = 2 * StepToleranceF(k) / pF;
        lowest += bit * nominal[k] / pF - (bit != 0 ? play : 0);
        highest += bit * nominal[k] / pF + (bit != 0 ? play : 0);
      }
      found =
          z - spans[other].Highest + StepPF < lowest || z - spans[other].Lowest - StepPF > highest;
    }
    contradicting.push_back(found);
  }
  return contradicting;
}

}  // namespace zetl
