// The bank's own steps fitted to the calibration points. Capacitors of 5 % and a picofarad or
// so of relay and lead stray per step make each step's capacitance its own, so that where a high
// bit flips (127 -> 128) the straight line's byte can be several steps off.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "calibration_point.h"

namespace zetl {

// What the fit stands on: where a byte resonates. A calibration point says only that its byte
// was best at its frequency, so that its resonance lies within half a step of it; a measured
// resonance pins its byte's capacitance to the sweep's precision.
struct TBankObservation {
  int32_t Byte = 0;
  double FrequencyHz = 0;
  double UncertaintyHz = 0;  // one standard deviation; 0 for a calibration point

  bool Measured() const { return UncertaintyHz > 0; }
};

// The standard deviation of an observation's capacitance, 1 / (w^2 L) for inductanceH: half a
// step of play for a point, for a measurement its uncertainty's share of it.
double ObservationDeviationF(const TBankObservation& observation, double inductanceH);

// The points, then the measured resonances, in their orders.
std::vector<TBankObservation> Observations(std::span<const TCalibrationPoint> points,
                                           std::span<const TMeasuredResonance> measured);

struct TBankStepsFit {
  double InductanceH = 0;
  double FixedCapacitanceF = 0;
  TBankSteps StepsF{};
  TBankCovariance CovarianceF2{};
  // Each observation's capacitance that the fit leaves unexplained.
  std::vector<double> ResidualF;
  // For each measured resonance (0 for a point): how far its capacitance lies from what the fit
  // to the other measured resonances and the prior gives its byte, and the standard deviation of
  // that difference. A wrong measurement pulls the fit to itself and so leaves itself no
  // residual; against the others it shows. The points, far coarser, do not judge it: where they
  // disagree with the measurements, they are at fault.
  std::vector<double> AgainstOthersF;
  std::vector<double> AgainstOthersDeviationF;
};

// What each step may be off its nominal value before the points say otherwise: the
// capacitor's tolerance and the relay's and leads' stray.
double StepToleranceF(int32_t step);

// The least-squares fit of the products L C and L c_k, each drawn toward the prior's by its
// tolerance, so that a few observations pin what they measure and leave the rest near the model;
// none when no positive steps fit. A point weighs as half a step of play, a measured resonance
// by its uncertainty. The covariance is meaningful for any number of observations.
std::optional<TBankStepsFit> FitBankSteps(std::span<const TBankObservation> observations,
                                          const TBankPrior& prior);

// The variance of the bank's capacitance, fixed one included, at byte.
double BankVarianceF2(const TBankCovariance& covariance, int32_t byte);

// For each observation, whether it is left out because it contradicts others: the capacitance
// between their bytes cannot be what their frequencies say, with every step anywhere within twice
// its tolerance and each observation half a step of play, a measured one too: what contradicts
// at that play is surely wrong, and finer faults of a measurement show against the others' fit.
// inductanceH converts frequencies to capacitances. An empty span gives an empty answer. The
// observations on each byte are held sorted, so a round costs observations x bytes, and each one
// left out only updates those it contradicted.
std::vector<bool> ContradictingPoints(std::span<const TBankObservation> observations,
                                      double inductanceH);

}  // namespace zetl
