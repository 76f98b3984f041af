// Why a settings file was not written, as the operator reads it: in the window's language,
// and in English on the command line.
#pragma once

#include <string>

#include "errors.h"
#include "language.h"

namespace zetl {

// The cause in the language, a clause: "soubor je jen pro čtení", "the file is read-only".
std::string Text(const TFileFault& fault, TLanguage language);

}  // namespace zetl
