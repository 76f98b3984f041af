/*
 * Recalculates a copy of the loop at the frequency asked for, with its limits opened wide, and
 * returns the readout's bandwidth.
 */
#include "loop_bandwidth.h"

#include <cmath>
#include <limits>

#include "tuning.h"
#include "tuning_readout.h"

namespace zetl {

double LoopBandwidthHz(const TAntennaParameters& loop, double hz) {
  TAntennaParameters at = loop;
  at.LowerFrequencyLimit = 1;
  at.UpperFrequencyLimit = std::numeric_limits<int32_t>::max();
  // Negated so that NaN is turned away too.
  if (!(hz >= 1 && hz < at.UpperFrequencyLimit)) return 0;
  if (CalculateHz(at, std::llround(hz)) != TCalculationOutcome::Accepted) return 0;
  return TuningReadout(ReadoutInputOf(at)).BandwidthHz;
}

}  // namespace zetl
