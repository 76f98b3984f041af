// The tuning readout as the operator reads it, in the window and on the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tuning_readout.h"

namespace zetl {

// Czech labelled lines (UTF-8) with units, each figure rounded to what it is worth; then a
// warning line when the resonance lies outside the bandwidth and one when the frequency
// lies outside the bank's range. A first line says so when the figures come from the
// calibration.
std::vector<std::string> ReadoutLines(const TTuningReadout& readout,
                                      std::string_view decimalSeparator, bool calibrated);

// A frequency as the readout writes it: kHz to 10 Hz ("7 036,14 kHz"); below 1 kHz in Hz.
std::string FrequencyText(double hz, std::string_view decimalSeparator);

}  // namespace zetl
