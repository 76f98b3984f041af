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

struct TBankStepsFit {
  double InductanceH = 0;
  double FixedCapacitanceF = 0;
  TBankSteps StepsF{};
  TBankCovariance CovarianceF2{};
  std::vector<double> ResidualF;  // each point's capacitance that the fit leaves unexplained
};

// What each step may be off its nominal value before the points say otherwise: the
// capacitor's tolerance and the relay's and leads' stray.
double StepToleranceF(int32_t step);

// The least-squares fit of the products L C and L c_k, each drawn toward the prior's by its
// tolerance, so that a few points pin what they measure and leave the rest near the model;
// none when no positive steps fit. The covariance is meaningful for any number of points.
std::optional<TBankStepsFit> FitBankSteps(std::span<const TCalibrationPoint> points,
                                          const TBankPrior& prior);

// The variance of the bank's capacitance, fixed one included, at byte.
double BankVarianceF2(const TBankCovariance& covariance, int32_t byte);

// For each point, whether it is left out because it contradicts other points: the capacitance
// between their bytes cannot be what their frequencies say, with every step anywhere within twice
// its tolerance and each point a step of play. inductanceH converts frequencies to capacitances.
// An empty span gives an empty answer. The points on each byte are held sorted, so a round costs
// points x bytes, and each point left out only updates the points it contradicted.
std::vector<bool> ContradictingPoints(std::span<const TCalibrationPoint> points,
                                      double inductanceH);

}  // namespace zetl
