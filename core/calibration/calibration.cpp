#include "calibration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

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

// The line's coordinates of an observation: x the bank's capacitance, y the resonance product.
double X(const TBankObservation& observation) { return observation.Byte * BankStepF; }
double Y(const TBankObservation& observation) { return ResonanceProduct(observation.FrequencyHz); }

bool InByteRange(int32_t byte) { return byte >= 0 && byte <= HighestControlByte; }
bool IsMeasurable(const TCalibrationPoint& point) {
  return point.FrequencyHz > 0 && InByteRange(point.Byte);
}
bool IsMeasurable(const TMeasuredResonance& resonance) {
  return resonance.FrequencyHz > 0 && std::isfinite(resonance.FrequencyHz) &&
         resonance.UncertaintyHz > 0 && std::isfinite(resonance.UncertaintyHz) &&
         InByteRange(resonance.Byte);
}

double Mean(std::span<const TBankObservation> observations,
            double (*value)(const TBankObservation&)) {
  double mean = 0;
  for (const TBankObservation& observation : observations) {
    mean += value(observation) / static_cast<double>(observations.size());
  }
  return mean;
}

struct TLine {
  double Slope;
  double Intercept;
};

// Summed about the means, so that nothing cancels.
TLine LeastSquaresLine(std::span<const TBankObservation> observations) {
  const double meanX = Mean(observations, X);
  const double meanY = Mean(observations, Y);
  double sxx = 0;
  double sxy = 0;
  for (const TBankObservation& observation : observations) {
    const double dx = X(observation) - meanX;
    sxx += dx * dx;
    sxy += dx * (Y(observation) - meanY);
  }
  const double slope = sxy / sxx;
  return {slope, meanY - slope * meanX};
}

// The fit's error over the observations; nothing when a byte has no real resonance.
std::optional<double> RmsErrorHz(std::span<const TBankObservation> observations,
                                 const TCalibrationFit& fit) {
  double sumOfSquares = 0;
  for (const TBankObservation& observation : observations) {
    const std::optional<double> f =
        BankResonanceHz(fit.InductanceH, fit.FixedCapacitanceF, observation.Byte, fit.StepsF);
    if (!f) return std::nullopt;
    const double error = *f - observation.FrequencyHz;
    sumOfSquares += error * error;
  }
  const double rms = std::sqrt(sumOfSquares / static_cast<double>(observations.size()));
  if (!std::isfinite(rms)) return std::nullopt;
  return rms;
}

// Each kind's problems apart, each list empty unless one of its kind is at fault.
void SetProblems(TCalibrationFit& fit, const std::vector<TPointProblem>& problems,
                 size_t pointCount) {
  const auto split = [&](size_t from, size_t to) {
    const auto begin = problems.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = problems.begin() + static_cast<std::ptrdiff_t>(to);
    const bool atFault =
        std::any_of(begin, end, [](TPointProblem p) { return p != TPointProblem::None; });
    return atFault ? std::vector<TPointProblem>(begin, end) : std::vector<TPointProblem>{};
  };
  fit.PointProblems = split(0, pointCount);
  fit.MeasuredProblems = split(pointCount, problems.size());
}

TCalibrationFit Refused(TProblem problem, const std::vector<TPointProblem>& problems = {},
                        size_t pointCount = 0) {
  TCalibrationFit fit;
  fit.Problem = problem;
  SetProblems(fit, problems, pointCount);
  return fit;
}

// Today's line: least squares through the observations, or the model's slope through one byte.
TCalibrationFit FitLine(std::span<const TBankObservation> observations, double modelInductanceH) {
  const int32_t firstByte = observations.front().Byte;
  const bool oneByte = std::all_of(observations.begin(), observations.end(),
                                   [&](const TBankObservation& o) { return o.Byte == firstByte; });
  TCalibrationFit fit;
  fit.Problem = TProblem::None;
  fit.InductanceH = modelInductanceH;
  if (oneByte) {
    fit.FixedCapacitanceF = Mean(observations, Y) / fit.InductanceH - X(observations.front());
  } else {
    const TLine line = LeastSquaresLine(observations);
    if (std::isnan(line.Slope)) return Refused(TProblem::Degenerate);
    if (line.Slope <= 0) return Refused(TProblem::Contradicting);
    fit.InductanceH = line.Slope;
    fit.FixedCapacitanceF = line.Intercept / line.Slope;
  }
  if (!(fit.InductanceH > 0) || !std::isfinite(fit.InductanceH) ||
      !std::isfinite(fit.FixedCapacitanceF)) {
    return Refused(TProblem::Degenerate);
  }
  if (!RmsErrorHz(observations, fit)) return Refused(TProblem::Degenerate);
  return fit;
}

// The observations that are not marked.
std::vector<TBankObservation> Kept(std::span<const TBankObservation> observations,
                                   const std::vector<TPointProblem>& problems) {
  std::vector<TBankObservation> kept;
  for (size_t i = 0; i < observations.size(); ++i)
    if (problems[i] == TPointProblem::None) kept.push_back(observations[i]);
  return kept;
}

TCalibrationFit OfSteps(const TBankStepsFit& steps) {
  TCalibrationFit fit;
  fit.Problem = TProblem::None;
  fit.InductanceH = steps.InductanceH;
  fit.FixedCapacitanceF = steps.FixedCapacitanceF;
  fit.StepsF = steps.StepsF;
  fit.CovarianceF2 = steps.CovarianceF2;
  return fit;
}

// A measured resonance whose byte the others' fit puts this many of their joint standard
// deviations from it, and further than this, was no resonance of that byte: a sweep that caught
// an interferer, or the wrong byte on the line. The floor spares a bank whose steps add not
// quite as a sum does, which the sweep's precision alone would not forgive.
constexpr double MeasuredFarOffDeviations = 4;
constexpr double MeasuredFarOffF = BankStepF / 4;

// How far beyond being far off an observation lies: it is where this exceeds 1.
double FarOffness(const TBankObservation& observation, const TBankStepsFit& steps, size_t i) {
  if (!observation.Measured()) return std::fabs(steps.ResidualF[i]) / (FarOffSteps * BankStepF);
  const double off = std::fabs(steps.AgainstOthersF[i]);
  return std::min(off / (MeasuredFarOffDeviations * steps.AgainstOthersDeviationF[i]),
                  off / MeasuredFarOffF);
}

// The steps fitted to the observations not marked; from three on, each round leaves out the one
// furthest off, since that one bends the fit toward itself and so puts good ones off too. After
// a few rounds whatever is still off goes at once. None when no positive steps fit.
std::optional<TCalibrationFit> FitStepsLeavingOutFarOff(
    std::span<const TBankObservation> observations, const TBankPrior& prior,
    std::vector<TPointProblem>& problems) {
  constexpr int32_t Rounds = 16;
  for (int32_t round = 0;; ++round) {
    const std::vector<TBankObservation> kept = Kept(observations, problems);
    const std::optional<TBankStepsFit> steps = FitBankSteps(kept, prior);
    if (!steps) return std::nullopt;
    std::vector<double> offness;
    offness.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) offness.push_back(FarOffness(kept[i], *steps, i));
    const size_t worst =
        static_cast<size_t>(std::max_element(offness.begin(), offness.end()) - offness.begin());
    if (kept.size() < 3 || !(offness[worst] > 1)) return OfSteps(*steps);
    // Back from the kept observations' order to all observations'.
    for (size_t i = 0, k = 0; i < observations.size(); ++i) {
      if (problems[i] != TPointProblem::None) continue;
      if (k == worst || (round == Rounds && offness[k] > 1)) problems[i] = TPointProblem::FarOff;
      ++k;
    }
  }
}

// How far the fit may stray from the geometry's inductance, and the fixed capacitance below
// zero, before it is no real loop: beyond the prior's own bounds, the points must be wrong.
constexpr double FarFromModel = 2.5 * InductanceTolerance;
constexpr double LeastFixedCapacitanceF = -BankStepF / 2;

std::optional<TCalibrationFit::TCaution> CautionFor(const TCalibrationFit& fit,
                                                    const TBankPrior& prior) {
  if (fit.FixedCapacitanceF < LeastFixedCapacitanceF)
    return TCalibrationFit::TCaution::NegativeFixedCapacitance;
  if (std::fabs(fit.InductanceH / prior.InductanceH - 1) > FarFromModel)
    return TCalibrationFit::TCaution::InductanceFarFromModel;
  return std::nullopt;
}

// The model's loop with its fixed capacitance moved by the weighed mean capacitance the
// observations say it lacks; where that leaves no real loop, its inductance scaled so that their
// band still resonates where they say; the model itself where neither is real.
TCalibrationFit NearTheModel(std::span<const TBankObservation> observations,
                             const TBankPrior& prior, TCalibrationFit::TCaution caution) {
  TCalibrationFit fit;
  fit.Problem = TProblem::None;
  fit.Caution = caution;
  fit.InductanceH = prior.InductanceH;
  fit.StepsF = NominalSteps();
  const double modelFixedF = prior.FixedCapacitanceF.value_or(0);
  // Each weighed by its play, so that measurements outweigh points here too.
  std::vector<double> weight;
  double weights = 0;
  for (const TBankObservation& observation : observations) {
    const double deviation = ObservationDeviationF(observation, prior.InductanceH) / BankStepF;
    weight.push_back(1 / (deviation * deviation));
    weights += weight.back();
  }
  double meanLackF = 0;
  for (size_t i = 0; i < observations.size(); ++i)
    meanLackF += (Y(observations[i]) / prior.InductanceH - modelFixedF - X(observations[i])) *
                 (weight[i] / weights);
  fit.FixedCapacitanceF = modelFixedF + meanLackF;
  if (!(fit.FixedCapacitanceF >= 0)) {
    fit.FixedCapacitanceF = modelFixedF;
    double products = 0;
    double capacitances = 0;
    for (size_t i = 0; i < observations.size(); ++i) {
      products += weight[i] * Y(observations[i]);
      capacitances += weight[i] * (modelFixedF + X(observations[i]));
    }
    const double inductance = products / capacitances;
    if (std::fabs(inductance / prior.InductanceH - 1) <= FarFromModel) fit.InductanceH = inductance;
  }
  const std::optional<TBankStepsFit> play = FitBankSteps(observations, prior);
  if (play) fit.CovarianceF2 = play->CovarianceF2;
  return fit;
}

// The figures the operator judges the fit by, and its resonance table. The first pointCount
// observations are the points, the rest measured resonances; problems has one entry for each.
void Describe(std::span<const TBankObservation> observations, size_t pointCount,
              const std::vector<TPointProblem>& problems, TCalibrationFit& fit) {
  for (int32_t byte = 0; byte <= HighestControlByte; ++byte)
    fit.ResonancesHz[byte] =
        BankResonanceHz(fit.InductanceH, fit.FixedCapacitanceF, byte, fit.StepsF)
            .value_or(std::numeric_limits<double>::quiet_NaN());
  const auto standsOn = [&](size_t i) { return problems[i] == TPointProblem::None; };
  fit.LowestPointHz = std::numeric_limits<double>::infinity();
  fit.HighestPointHz = 0;
  for (size_t i = 0; i < observations.size(); ++i) {
    if (!standsOn(i)) continue;
    fit.LowestPointHz = std::min(fit.LowestPointHz, observations[i].FrequencyHz);
    fit.HighestPointHz = std::max(fit.HighestPointHz, observations[i].FrequencyHz);
  }
  const TBankSteps steps = FittedSteps(fit);
  fit.ResidualSteps.clear();
  fit.MeasuredResidualSteps.clear();
  fit.MeasuredResidualHz.clear();
  fit.ExactPoints = 0;
  fit.WorstResidualSteps = 0;
  double sumOfSquares = 0;
  size_t counted = 0;
  for (size_t i = 0; i < observations.size(); ++i) {
    const TBankObservation& observation = observations[i];
    const double bankF = BankCapacitanceF(observation.Byte, steps);
    const double needF = Y(observation) / fit.InductanceH - fit.FixedCapacitanceF;
    const double residual = (needF - bankF) / BankStepF;
    const double f = observation.FrequencyHz;
    const double error = fit.ResonancesHz[observation.Byte] - f;
    const bool point = i < pointCount;
    if (point) {
      fit.ResidualSteps.push_back(residual);
    } else {
      fit.MeasuredResidualSteps.push_back(residual);
      fit.MeasuredResidualHz.push_back(-error);
    }
    if (!standsOn(i)) continue;
    if (point) {
      fit.WorstResidualSteps = std::max(fit.WorstResidualSteps, std::fabs(residual));
      if (CalibratedByte(fit, f).Byte == observation.Byte) ++fit.ExactPoints;
    }
    sumOfSquares += error * error;
    ++counted;
  }
  if (counted > 0) fit.RmsErrorHz = std::sqrt(sumOfSquares / static_cast<double>(counted));
  SetProblems(fit, problems, pointCount);
}

// Which observations contradict others. A point far enough off bends the line's inductance so
// that good points seem to contradict each other; the model's, a few per cent off, no point can
// bend. Whichever leaves fewer out.
std::vector<bool> Contradicting(std::span<const TBankObservation> observations,
                                double modelInductanceH) {
  if (observations.size() < 2) return std::vector<bool>(observations.size(), false);
  std::vector<bool> contradicting = ContradictingPoints(observations, modelInductanceH);
  const TCalibrationFit line = FitLine(observations, modelInductanceH);
  if (line.Usable()) {
    std::vector<bool> byLine = ContradictingPoints(observations, line.InductanceH);
    if (std::count(byLine.begin(), byLine.end(), true) <
        std::count(contradicting.begin(), contradicting.end(), true))
      contradicting = std::move(byLine);
  }
  return contradicting;
}

}  // namespace

TCalibrationFit FitCalibrationLine(std::span<const TCalibrationPoint> points,
                                   double modelInductanceH) {
  if (points.empty()) return Refused(TProblem::NoPoints);
  if (!std::all_of(points.begin(), points.end(),
                   [](const TCalibrationPoint& p) { return IsMeasurable(p); })) {
    return Refused(TProblem::Degenerate);
  }
  const std::vector<TBankObservation> observations = Observations(points, {});
  TCalibrationFit fit = FitLine(observations, modelInductanceH);
  if (!fit.Usable()) return fit;
  Describe(observations, points.size(),
           std::vector<TPointProblem>(points.size(), TPointProblem::None), fit);
  return fit;
}

TCalibrationFit FitCalibration(std::span<const TCalibrationPoint> points, double modelInductanceH,
                               std::span<const TMeasuredResonance> measured) {
  return FitCalibration(points, TBankPrior{modelInductanceH, std::nullopt}, measured);
}

TCalibrationFit FitCalibration(std::span<const TCalibrationPoint> points, const TBankPrior& prior,
                               std::span<const TMeasuredResonance> measured) {
  if (points.empty() && measured.empty()) return Refused(TProblem::NoPoints);
  if (!std::all_of(points.begin(), points.end(),
                   [](const TCalibrationPoint& p) { return IsMeasurable(p); }) ||
      !std::all_of(measured.begin(), measured.end(),
                   [](const TMeasuredResonance& m) { return IsMeasurable(m); }) ||
      !(prior.InductanceH > 0) || !std::isfinite(prior.InductanceH))
    return Refused(TProblem::Degenerate);
  const std::vector<TBankObservation> observations = Observations(points, measured);
  const size_t pointCount = points.size();
  // An observation at fault is left out and named, never allowed to bend the fit or refuse what
  // the others give. Points are judged against points and measurements against measurements: a
  // point is the coarser by far, so where the two disagree the fit, standing on the measurements,
  // leaves the point far off, and a measurement the points alone contradict shows against their
  // fit the same way.
  std::vector<TPointProblem> problems(observations.size(), TPointProblem::None);
  const auto screen = [&](size_t from, size_t to) {
    const std::span<const TBankObservation> some = std::span(observations).subspan(from, to - from);
    const std::vector<bool> contradicting = Contradicting(some, prior.InductanceH);
    for (size_t i = 0; i < contradicting.size(); ++i)
      if (contradicting[i]) problems[from + i] = TPointProblem::Contradicting;
  };
  screen(0, pointCount);
  screen(pointCount, observations.size());
  const bool anyContradicting =
      std::any_of(problems.begin(), problems.end(),
                  [](TPointProblem problem) { return problem != TPointProblem::None; });
  // Of two observations that contradict each other nothing tells which is at fault.
  if (Kept(observations, problems).size() < std::min<size_t>(observations.size(), 2))
    return Refused(TProblem::Contradicting, problems, pointCount);
  std::optional<TCalibrationFit> fit = FitStepsLeavingOutFarOff(observations, prior, problems);
  if (!fit)
    return anyContradicting ? Refused(TProblem::Contradicting, problems, pointCount)
                            : Refused(TProblem::Degenerate);
  if (const std::optional<TCalibrationFit::TCaution> caution = CautionFor(*fit, prior))
    fit = NearTheModel(Kept(observations, problems), prior, *caution);
  fit->Model = prior;
  Describe(observations, pointCount, problems, *fit);
  return *fit;
}

TBankSteps FittedSteps(const TCalibrationFit& fit) { return fit.StepsF.value_or(NominalSteps()); }

namespace {

TCalibratedByte NoByte() { return {0, false, std::numeric_limits<double>::quiet_NaN(), false}; }

// With real steps the resonances do not fall in the bytes' order, so every byte is tried.
int32_t NearestResonanceByte(const TCalibrationFit& fit, double frequencyHz) {
  int32_t nearest = 0;
  double nearestOffset = std::numeric_limits<double>::infinity();
  for (int32_t byte = 0; byte <= HighestControlByte; ++byte) {
    const double resonance = fit.ResonancesHz[byte];
    if (std::isnan(resonance)) continue;
    const double offset = std::fabs(resonance - frequencyHz) / frequencyHz;
    if (offset < nearestOffset) {
      nearest = byte;
      nearestOffset = offset;
    }
  }
  return nearest;
}

// Of the model's byte and its neighbours, the one whose fitted resonance lies nearest.
int32_t NearestBesideTheModel(const TCalibrationFit& fit, double frequencyHz) {
  const int32_t model = ModelByte(fit.Model, frequencyHz);
  int32_t nearest = model;
  for (int32_t byte = std::max(0, model - 1); byte <= std::min(HighestControlByte, model + 1);
       ++byte) {
    const double resonance = fit.ResonancesHz[byte];
    if (std::isnan(resonance)) continue;
    const double nearestResonance = fit.ResonancesHz[nearest];
    if (std::isnan(nearestResonance) ||
        std::fabs(resonance - frequencyHz) < std::fabs(nearestResonance - frequencyHz))
      nearest = byte;
  }
  return nearest;
}

// Beyond the points' span the fit extrapolates: a few points on one band cannot tell a wrong
// inductance from a wrong fixed capacitance, which far from the band move the byte opposite
// ways. Where its play at the byte is more than this, the fit does not know.
constexpr double TrustedPlaySteps = 0.5;
// Points spanning less than this ratio of frequencies lie on one band: they pin the loop's
// capacitance there and nothing of how it divides, whatever the play says, so beyond them the
// byte always stays beside the model's.
constexpr double OneBandRatio = 1.5;

// The byte among all 256, and whether it had to stay beside the model's.
std::pair<int32_t, bool> FittedByte(const TCalibrationFit& fit, double frequencyHz) {
  const int32_t byte = NearestResonanceByte(fit, frequencyHz);
  if (!OutsidePointSpan(fit, frequencyHz) || !fit.Model.FixedCapacitanceF) return {byte, false};
  const bool oneBand = fit.HighestPointHz < OneBandRatio * fit.LowestPointHz;
  const double playSteps = std::sqrt(BankVarianceF2(fit.CovarianceF2, byte)) / BankStepF;
  if (!oneBand && !(playSteps > TrustedPlaySteps)) return {byte, false};
  return {NearestBesideTheModel(fit, frequencyHz), true};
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
  if (fit.StepsF) {
    const auto [byte, besideTheModel] = FittedByte(fit, frequencyHz);
    return {byte, inBankRange, needF, besideTheModel};
  }
  const double nearest =
      std::clamp(std::floor(needF / BankStepF + 0.5), 0.0, double{HighestControlByte});
  return {static_cast<int32_t>(nearest), inBankRange, needF, false};
}

std::optional<double> CalibratedResonanceHz(const TCalibrationFit& fit, int32_t byte) {
  if (!fit.Usable()) return std::nullopt;
  return BankResonanceHz(fit.InductanceH, fit.FixedCapacitanceF, byte, fit.StepsF);
}

int32_t ModelByte(const TBankPrior& model, double frequencyHz) {
  const double needF =
      ResonanceProduct(frequencyHz) / model.InductanceH - model.FixedCapacitanceF.value_or(0);
  if (std::isnan(needF)) return 0;
  return static_cast<int32_t>(
      std::clamp(std::floor(needF / BankStepF + 0.5), 0.0, double{HighestControlByte}));
}

bool OutsidePointSpan(const TCalibrationFit& fit, double frequencyHz) {
  return fit.Usable() && (frequencyHz < fit.LowestPointHz || frequencyHz > fit.HighestPointHz);
}

std::optional<TExtrapolatedByte> ExtrapolatedByte(const TCalibrationFit& fit, double frequencyHz) {
  if (!OutsidePointSpan(fit, frequencyHz)) return std::nullopt;
  const TExtrapolatedByte bytes{CalibratedByte(fit, frequencyHz).Byte,
                                ModelByte(fit.Model, frequencyHz)};
  if (bytes.Calibrated == bytes.Model) return std::nullopt;
  return bytes;
}

std::optional<double> FitUncertaintySteps(const TCalibrationFit& fit, double frequencyHz) {
  const TCalibratedByte byte = CalibratedByte(fit, frequencyHz);
  if (std::isnan(byte.NeedF)) return std::nullopt;
  return std::sqrt(BankVarianceF2(fit.CovarianceF2, byte.Byte)) / BankStepF;
}

}  // namespace zetl
