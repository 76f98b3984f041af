// What the bank's measurement came to, and why a byte was skipped, as the operator reads it.
#pragma once

#include <string_view>

#include "bank_sweep.h"
#include "language.h"

namespace zetl {

// A sentence: how the measurement ended and what it left on the rig and the line.
std::string_view Text(TSweepOutcome outcome, TLanguage language);
// A few words: why a swept byte gave no resonance.
std::string_view Text(TSweepSkip skip, TLanguage language);
// The snake_case word of a skip, as --json names it.
std::string_view SkipWord(TSweepSkip skip);

}  // namespace zetl
