// The loop the program believes in, read from a settings file with the program's own code.
#pragma once

#include <string>

#include "antenna_parameters.h"

namespace zetl::sim {

// The parameter set as the start-up fill leaves it: from the file at path, or the defaults
// (a 47 cm copper loop of 4 mm wire) when path is empty. Raises std::runtime_error, naming the
// file and the cause, when it is no readable regular file of settings.
TAntennaParameters LoopFromSettings(const std::string& path);

}  // namespace zetl::sim
