#include "bank_steps_fit.h"

#include <algorithm>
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
    // The tolerance bounds the step, anywhere within it alike, as the half step bounds a point.
    const double deviationPF = StepToleranceF(k) / pF / std::numbers::sqrt3;
    stepWeight[k] = 1 / (deviationPF * deviationPF);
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

namespace {

// How far C(byte) - C(other) may lie from its nominal value with every step within twice its
// tolerance: the nominal difference and that play.
struct TDifference {
  double NominalPF = 0;
  double PlayPF = 0;
};

TDifference Difference(int32_t byte, int32_t other) {
  const TBankSteps nominal = NominalSteps();
  TDifference difference;
  for (int32_t k = 0; k < BankStepCount; ++k) {
    const int32_t bit = ((byte >> k) & 1) - ((other >> k) & 1);
    difference.NominalPF += bit * nominal[k] / pF;
    if (bit != 0) difference.PlayPF += 2 * StepToleranceF(k) / pF;
  }
  return difference;
}

// For each point still in, how many other points it contradicts: those on each byte are sorted
// by capacitance, so a point is held against at most 256 ranges, whatever the number of points.
std::vector<int32_t> ContradictionCounts(std::span<const double> capacitancePF,
                                         std::span<const TCalibrationPoint> points,
                                         const std::vector<bool>& leftOut) {
  std::array<std::vector<double>, HighestControlByte + 1> onByte;
  for (size_t i = 0; i < points.size(); ++i)
    if (!leftOut[i]) onByte[points[i].Byte].push_back(capacitancePF[i]);
  for (std::vector<double>& values : onByte) std::sort(values.begin(), values.end());
  std::vector<int32_t> counts(points.size(), 0);
  for (size_t i = 0; i < points.size(); ++i) {
    if (leftOut[i]) continue;
    for (int32_t other = 0; other <= HighestControlByte; ++other) {
      const std::vector<double>& values = onByte[other];
      if (values.empty()) continue;
      // The other point's capacitance must lie within this window, a step of play each side.
      const TDifference d = Difference(points[i].Byte, other);
      const double lowest = capacitancePF[i] - d.NominalPF - d.PlayPF - StepPF;
      const double highest = capacitancePF[i] - d.NominalPF + d.PlayPF + StepPF;
      counts[i] += static_cast<int32_t>(
          (std::lower_bound(values.begin(), values.end(), lowest) - values.begin()) +
          (values.end() - std::upper_bound(values.begin(), values.end(), highest)));
    }
  }
  return counts;
}

}  // namespace

std::vector<bool> ContradictingPoints(std::span<const TCalibrationPoint> points,
                                      double inductanceH) {
  std::vector<double> capacitancePF;
  for (const TCalibrationPoint& point : points)
    capacitancePF.push_back(Capacitance(point, inductanceH) / pF);
  // The point that contradicts the most others is the one at fault, not each of the others it
  // contradicts; those it leaves agreeing stay in. Of points that contradict as many, the one
  // that the steps fitted to all points still in leave furthest off goes. After a few rounds a
  // file this wrong is not worth sorting out: whatever still contradicts goes.
  constexpr int32_t Rounds = 16;
  std::vector<bool> leftOut(points.size(), false);
  for (int32_t round = 0;; ++round) {
    const std::vector<int32_t> counts = ContradictionCounts(capacitancePF, points, leftOut);
    const int32_t most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    if (most == 0) return leftOut;
    if (round == Rounds) {
      for (size_t i = 0; i < points.size(); ++i) leftOut[i] = leftOut[i] || counts[i] > 0;
      return leftOut;
    }
    std::vector<TCalibrationPoint> in;
    std::vector<size_t> index;
    for (size_t i = 0; i < points.size(); ++i)
      if (!leftOut[i]) {
        in.push_back(points[i]);
        index.push_back(i);
      }
    const std::optional<TBankStepsFit> fit = FitBankSteps(in, inductanceH);
    size_t worst = points.size();
    for (size_t k = 0; k < in.size(); ++k) {
      const size_t i = index[k];
      if (counts[i] != most) continue;
      if (!fit)
        leftOut[i] = true;  // nothing to choose by: they all go
      else if (worst == points.size() ||
               std::fabs(fit->ResidualF[k]) > std::fabs(fit->ResidualF[worst]))
        worst = k;
    }
    if (fit) leftOut[index[worst]] = true;
  }
}

}  // namespace zetl
