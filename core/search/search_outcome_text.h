// How a resonance search ended, as the operator reads it: Czech in the window, English on
// the command line, with the figures of the search where the outcome has them.
#pragma once

#include <string>
#include <string_view>

#include "language.h"
#include "resonance_search.h"

namespace zetl {

std::string CzechText(TSearchOutcome outcome, const TResonanceSearch& search,
                      std::string_view decimalSeparator);
std::string EnglishText(TSearchOutcome outcome, const TResonanceSearch& search);
// The window's text in its language, with the given decimal separator in either.
std::string Text(TSearchOutcome outcome, const TResonanceSearch& search,
                 std::string_view decimalSeparator, TLanguage language);

}  // namespace zetl
