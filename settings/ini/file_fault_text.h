// Why a settings file was not written, as the operator reads it: Czech in the windows,
// English on the command line.
#pragma once

#include <string>

#include "errors.h"
#include "language.h"

namespace zetl {

std::string CzechText(const TFileFault& fault);
std::string EnglishText(const TFileFault& fault);
// The same in the window's language.
std::string Text(const TFileFault& fault, TLanguage language);

}  // namespace zetl
