// What the calibration gives on simulated banks, beside the model alone: how many points the fit
// gives back as their own bytes, and how many steps from the truly best byte it puts the byte at
// frequencies beyond the points' span.
#pragma once

#include <cstdio>

namespace zetl::bench {

// Prints the figures as a table, then how far beyond their span a few points on one band put
// the byte past the model's, naming each bank and frequency where that is more than a step and
// each bank whose true points the fit refuses.
void PrintSimulatedBankFigures(std::FILE* out);

}  // namespace zetl::bench
