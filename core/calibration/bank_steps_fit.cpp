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

// Below this a measurement's deviation only makes the normal equations ill-conditioned: the byte
// is chosen to a fraction of a step, and the sum of steps models a real bank no closer.
constexpr double LeastMeasuredDeviationPF = 1e-3;

double Capacitance(const TBankObservation& observation, double inductanceH) {
  const double w = 2 * std::numbers::pi * observation.FrequencyHz;
  return 1 / (w * w * inductanceH);
}

// The standard deviation of an observation's capacitance z, in picofarads: half a step of play
// for a point; for a measurement, as z = 1 / (w^2 L) moves by 2 df / f of itself.
double DeviationPF(const TBankObservation& observation, double capacitancePF) {
  if (!observation.Measured()) return PointDeviationPF;
  return std::max(LeastMeasuredDeviationPF,
                  2 * capacitancePF * observation.UncertaintyHz / observation.FrequencyHz);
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

namespace {

// The prior's mean and inverse covariance of the unknowns, in picofarads in the scale of the
// model's inductance. A product L c is the model's value times (1 + e), e the inductance's own
// error, plus the capacitance's: e is shared by all nine, so the prior ties them together, and a
// point that moves one product moves the others the way a wrong inductance would.
struct TPrior {
  TVector Mean{};
  TMatrix Precision{};
  std::array<double, BankStepCount> StepWeight{};  // each step's own, for the inductance's scale
};

std::optional<TPrior> PriorOf(const TBankPrior& bank) {
  TPrior prior;
  TMatrix covariance{};
  // Bounds the true value lies anywhere within: a standard deviation of the bound over sqrt 3.
  constexpr double freeFixedPF = 1e4;  // no fixed capacitance given: as good as unbounded
  const double fixedDeviationPF =
      bank.FixedCapacitanceF ? FixedCapacitanceToleranceF / pF / std::numbers::sqrt3 : freeFixedPF;
  prior.Mean[0] = bank.FixedCapacitanceF.value_or(0) / pF;
  covariance[0] = fixedDeviationPF * fixedDeviationPF;
  for (int32_t k = 0; k < BankStepCount; ++k) {
    prior.Mean[1 + k] = NominalSteps()[k] / pF;
    const double deviationPF = StepToleranceF(k) / pF / std::numbers::sqrt3;
    covariance[(1 + k) * N + 1 + k] = deviationPF * deviationPF;
    prior.StepWeight[k] = 1 / (deviationPF * deviationPF);
  }
  constexpr double inductanceDeviation = InductanceTolerance / std::numbers::sqrt3;
  for (int32_t i = 0; i < N; ++i)
    for (int32_t j = 0; j < N; ++j)
      covariance[i * N + j] +=
          inductanceDeviation * inductanceDeviation * prior.Mean[i] * prior.Mean[j];
  if (!Cholesky(covariance)) return std::nullopt;
  for (int32_t column = 0; column < N; ++column) {
    TVector unit{};
    unit[column] = 1;
    const TVector inverse = CholeskySolve(covariance, unit);
    for (int32_t row = 0; row < N; ++row) prior.Precision[row * N + column] = inverse[row];
  }
  return prior;
}

}  // namespace

double ObservationDeviationF(const TBankObservation& observation, double inductanceH) {
  return DeviationPF(observation, Capacitance(observation, inductanceH) / pF) * pF;
}

std::vector<TBankObservation> Observations(std::span<const TCalibrationPoint> points,
                                           std::span<const TMeasuredResonance> measured) {
  std::vector<TBankObservation> observations;
  observations.reserve(points.size() + measured.size());
  for (const TCalibrationPoint& point : points)
    observations.push_back({point.Byte, static_cast<double>(point.FrequencyHz), 0});
  for (const TMeasuredResonance& resonance : measured)
    observations.push_back({resonance.Byte, resonance.FrequencyHz, resonance.UncertaintyHz});
  return observations;
}

namespace {

void AddObservation(TMatrix& normal, TVector& right, const std::array<double, N>& row,
                    double weight, double capacitancePF) {
  for (int32_t i = 0; i < N; ++i) {
    if (row[i] == 0) continue;
    right[i] += weight * capacitancePF;
    for (int32_t j = 0; j < N; ++j) normal[i * N + j] += weight * row[j];
  }
}

double Dot(const std::array<double, N>& a, const TVector& b) {
  double sum = 0;
  for (int32_t i = 0; i < N; ++i) sum += a[i] * b[i];
  return sum;
}

struct TAgainstOthers {
  double OffPF = 0;
  double DeviationPF = 0;
};

// A measurement against the fit to the others: the normal equations without it.
std::optional<TAgainstOthers> AgainstOthers(TMatrix normal, TVector right,
                                            const std::array<double, N>& row, double weight,
                                            double capacitancePF) {
  AddObservation(normal, right, row, -weight, capacitancePF);
  if (!Cholesky(normal)) return std::nullopt;
  const double predictedPF = Dot(row, CholeskySolve(normal, right));
  TVector rowVector{};
  std::copy(row.begin(), row.end(), rowVector.begin());
  const double variancePF2 = Dot(row, CholeskySolve(normal, rowVector));
  return TAgainstOthers{capacitancePF - predictedPF, std::sqrt(1 / weight + variancePF2)};
}

}  // namespace

// The observations fix only the products L C and L c_k: any L fits them as well as any other
// with the capacitances scaled to match. So the fit is linear: in the model's L, the capacitances
// z = 1 / (w^2 L) = C + sum b_k c_k by weighted least squares beside the prior, one 9 x 9 system
// of normal equations. L is then the one that puts the steps nearest their nominal values, each
// weighed by its tolerance.
std::optional<TBankStepsFit> FitBankSteps(std::span<const TBankObservation> observations,
                                          const TBankPrior& bank) {
  const double modelInductanceH = bank.InductanceH;
  if (!(modelInductanceH > 0) || !std::isfinite(modelInductanceH)) return std::nullopt;
  const std::optional<TPrior> prior = PriorOf(bank);
  if (!prior) return std::nullopt;
  TMatrix normal = prior->Precision;
  TVector right{};
  for (int32_t i = 0; i < N; ++i)
    for (int32_t j = 0; j < N; ++j) right[i] += prior->Precision[i * N + j] * prior->Mean[j];
  // The measurements are judged against the other measurements and the model alone: where the
  // points, far coarser, disagree with them, the points are at fault.
  TMatrix measuredNormal = normal;
  TVector measuredRight = right;
  std::vector<double> capacitancePF;
  std::vector<double> weight;
  capacitancePF.reserve(observations.size());
  weight.reserve(observations.size());
  for (const TBankObservation& observation : observations) {
    const double z = Capacitance(observation, modelInductanceH) / pF;
    const double deviation = DeviationPF(observation, z);
    capacitancePF.push_back(z);
    weight.push_back(1 / (deviation * deviation));
    AddObservation(normal, right, Row(observation.Byte), weight.back(), z);
    if (observation.Measured())
      AddObservation(measuredNormal, measuredRight, Row(observation.Byte), weight.back(), z);
  }
  TMatrix factor = normal;
  if (!Cholesky(factor)) return std::nullopt;
  const TVector x = CholeskySolve(factor, right);

  double weighedProducts = 0;
  double weighedSquares = 0;
  for (int32_t k = 0; k < BankStepCount; ++k) {
    weighedProducts += prior->StepWeight[k] * x[1 + k] * prior->Mean[1 + k];
    weighedSquares += prior->StepWeight[k] * x[1 + k] * x[1 + k];
  }
  const double scale = weighedProducts / weighedSquares;  // the model's L over the fit's
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;

  TBankStepsFit fit;
  fit.InductanceH = modelInductanceH / scale;
  fit.FixedCapacitanceF = x[0] * scale * pF;
  for (int32_t k = 0; k < BankStepCount; ++k) {
    fit.StepsF[k] = x[1 + k] * scale * pF;
    if (!(fit.StepsF[k] > 0)) return std::nullopt;
  }
  for (int32_t column = 0; column < N; ++column) {
    TVector unit{};
    unit[column] = 1;
    const TVector inverse = CholeskySolve(factor, unit);
    for (int32_t row = 0; row < N; ++row)
      fit.CovarianceF2[row * N + column] = inverse[row] * scale * scale * pF * pF;
  }
  fit.ResidualF.reserve(observations.size());
  fit.AgainstOthersF.assign(observations.size(), 0);
  fit.AgainstOthersDeviationF.assign(observations.size(), 0);
  for (size_t i = 0; i < observations.size(); ++i) {
    const std::array<double, N> row = Row(observations[i].Byte);
    fit.ResidualF.push_back((capacitancePF[i] - Dot(row, x)) * scale * pF);
    if (!observations[i].Measured()) continue;
    const std::optional<TAgainstOthers> against =
        AgainstOthers(measuredNormal, measuredRight, row, weight[i], capacitancePF[i]);
    if (!against) return std::nullopt;
    fit.AgainstOthersF[i] = against->OffPF * scale * pF;
    fit.AgainstOthersDeviationF[i] = against->DeviationPF * scale * pF;
  }
  return fit;
}

namespace {

// Whether two points contradict each other: the capacitance between their bytes cannot be what
// their frequencies say, with every step that differs anywhere within twice its tolerance and
// each point a step of play. Tables, so that every pair is judged by the same arithmetic whichever
// of the two asks.
class TContradiction {
 public:
  TContradiction() {
    const TBankSteps nominal = NominalSteps();
    for (int32_t byte = 0; byte <= HighestControlByte; ++byte) {
      for (int32_t k = 0; k < BankStepCount; ++k) {
        if (!((byte >> k) & 1)) continue;
        NominalPF_[byte] += nominal[k] / pF;
        PlayPF_[byte] += 2 * StepToleranceF(k) / pF;
      }
      PlayPF_[byte] += StepPF;
    }
  }
  // The window the capacitance of a point on byte other must lie within, beside one of
  // capacitancePF on byte.
  double Lowest(double capacitancePF, int32_t byte, int32_t other) const {
    return capacitancePF - (NominalPF_[byte] - NominalPF_[other]) - PlayPF_[byte ^ other];
  }
  double Highest(double capacitancePF, int32_t byte, int32_t other) const {
    return capacitancePF - (NominalPF_[byte] - NominalPF_[other]) + PlayPF_[byte ^ other];
  }

 private:
  std::array<double, HighestControlByte + 1> NominalPF_{};
  std::array<double, HighestControlByte + 1> PlayPF_{};  // by the bits that differ
};

const TContradiction& Contradiction() {
  static const TContradiction contradiction;
  return contradiction;
}

struct TOnByte {
  double CapacitancePF = 0;
  size_t Point = 0;
};

// The points on each byte sorted by capacitance, and how many others each point contradicts.
// Each pair of bytes is walked once, a window sliding along the sorted points, so all counts cost
// points x bytes; a point left out then only updates those it contradicted.
class TContradictionCounts {
 public:
  TContradictionCounts(std::span<const double> capacitancePF,
                       std::span<const TBankObservation> points)
      : Points_(points), Counts_(points.size(), 0), LeftOut_(points.size(), false) {
    for (size_t i = 0; i < points.size(); ++i)
      OnByte_[points[i].Byte].push_back({capacitancePF[i], i});
    for (std::vector<TOnByte>& values : OnByte_)
      std::sort(values.begin(), values.end(), [](const TOnByte& a, const TOnByte& b) {
        return a.CapacitancePF < b.CapacitancePF;
      });
    for (int32_t byte = 0; byte <= HighestControlByte; ++byte)
      for (int32_t other = 0; other <= HighestControlByte; ++other) CountPair(byte, other);
  }

  const std::vector<int32_t>& Counts() const { return Counts_; }
  const std::vector<bool>& LeftOut() const { return LeftOut_; }

  void LeaveOut(size_t point) {
    if (LeftOut_[point]) return;
    LeftOut_[point] = true;
    const int32_t otherByte = Points_[point].Byte;
    double otherPF = 0;
    for (const TOnByte& value : OnByte_[otherByte])
      if (value.Point == point) otherPF = value.CapacitancePF;
    // A point on byte sees this one outside its window: past its highest from the first of its
    // points on, below its lowest up to some point. Both as the counts judged them.
    const TContradiction& c = Contradiction();
    for (int32_t byte = 0; byte <= HighestControlByte; ++byte) {
      const std::vector<TOnByte>& values = OnByte_[byte];
      const auto below = std::partition_point(values.begin(), values.end(), [&](const TOnByte& v) {
        return !(otherPF < c.Lowest(v.CapacitancePF, byte, otherByte));
      });
      for (auto v = below; v != values.end(); ++v) Uncount(v->Point, point);
      const auto above = std::partition_point(values.begin(), values.end(), [&](const TOnByte& v) {
        return otherPF > c.Highest(v.CapacitancePF, byte, otherByte);
      });
      for (auto v = values.begin(); v != above; ++v) Uncount(v->Point, point);
    }
    Counts_[point] = 0;
  }

 private:
  void CountPair(int32_t byte, int32_t other) {
    const std::vector<TOnByte>& points = OnByte_[byte];
    const std::vector<TOnByte>& others = OnByte_[other];
    if (points.empty() || others.empty()) return;
    const TContradiction& c = Contradiction();
    size_t belowLowest = 0;
    size_t upToHighest = 0;
    for (const TOnByte& point : points) {
      const double lowest = c.Lowest(point.CapacitancePF, byte, other);
      const double highest = c.Highest(point.CapacitancePF, byte, other);
      while (belowLowest < others.size() && others[belowLowest].CapacitancePF < lowest)
        ++belowLowest;
      while (upToHighest < others.size() && !(others[upToHighest].CapacitancePF > highest))
        ++upToHighest;
      Counts_[point.Point] += static_cast<int32_t>(belowLowest + (others.size() - upToHighest));
    }
  }

  void Uncount(size_t point, size_t leftOut) {
    if (point != leftOut && !LeftOut_[point]) --Counts_[point];
  }

  std::span<const TBankObservation> Points_;
  std::array<std::vector<TOnByte>, HighestControlByte + 1> OnByte_;
  std::vector<int32_t> Counts_;
  std::vector<bool> LeftOut_;
};

}  // namespace

std::vector<bool> ContradictingPoints(std::span<const TBankObservation> points,
                                      double inductanceH) {
  std::vector<double> capacitancePF;
  capacitancePF.reserve(points.size());
  for (const TBankObservation& point : points)
    capacitancePF.push_back(Capacitance(point, inductanceH) / pF);
  // The point that contradicts the most others is the one at fault, not each of the others it
  // contradicts; those it leaves agreeing stay in. Of points that contradict as many, the one
  // that the steps fitted to all points still in leave furthest off goes. After a few rounds the
  // steps are not fitted again: the last fit's residuals still order the rest.
  constexpr int32_t FittedRounds = 16;
  TContradictionCounts counts(capacitancePF, points);
  std::vector<double> residualPF(points.size(), 0);
  bool residualsKnown = false;
  for (int32_t round = 0;; ++round) {
    const std::vector<int32_t>& count = counts.Counts();
    const int32_t most = count.empty() ? 0 : *std::max_element(count.begin(), count.end());
    if (most == 0) return counts.LeftOut();
    if (round < FittedRounds) {
      std::vector<TBankObservation> in;
      std::vector<size_t> index;
      for (size_t i = 0; i < points.size(); ++i)
        if (!counts.LeftOut()[i]) {
          in.push_back(points[i]);
          index.push_back(i);
        }
      const std::optional<TBankStepsFit> fit = FitBankSteps(in, TBankPrior{inductanceH, {}});
      residualsKnown = fit.has_value();
      if (fit)
        for (size_t k = 0; k < in.size(); ++k) residualPF[index[k]] = fit->ResidualF[k] / pF;
    }
    std::vector<size_t> mostContradicting;
    for (size_t i = 0; i < points.size(); ++i)
      if (count[i] == most) mostContradicting.push_back(i);
    if (!residualsKnown) {
      for (const size_t i : mostContradicting) counts.LeaveOut(i);  // nothing to choose by
      continue;
    }
    size_t worst = mostContradicting.front();
    for (const size_t i : mostContradicting)
      if (std::fabs(residualPF[i]) > std::fabs(residualPF[worst])) worst = i;
    counts.LeaveOut(worst);
  }
}

}  // namespace zetl
