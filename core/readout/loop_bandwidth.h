// The loop's bandwidth wherever a receiver listens, beside the operator's limits.
#pragma once

#include "antenna_parameters.h"

namespace zetl {

// The 2:1 SWR bandwidth of the loop at hz, from its geometry, wire and material (the readout's
// figure); the limits, which are for transmitting, do not apply. 0 where the calculation takes
// no such frequency; raises what the calculation raises.
double LoopBandwidthHz(const TAntennaParameters& loop, double hz);

}  // namespace zetl
