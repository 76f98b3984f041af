// How a resonance search ended, as the operator reads it in the window's language or on the
// command line, with the figures of the search where the outcome has them.
#pragma once

#include <string>
#include <string_view>

#include "language.h"
#include "resonance_search.h"

namespace zetl {

// The outcome's sentence in the language, with the given decimal separator in the peak's height.
std::string Text(TSearchOutcome outcome, const TResonanceSearch& search,
                 std::string_view decimalSeparator, TLanguage language);

}  // namespace zetl
