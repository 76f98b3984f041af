// What a command's result says, in Czech for the windows and in English for the command line
// and standard error: one table for every caller.
#pragma once

#include <string>
#include <string_view>

#include "language.h"
#include "loop_controller.h"

namespace zetl {

// A lower-case clause without a full stop, to follow "Nepřeladěno: " or to begin a sentence;
// for a status that carries an error, the error's own text. Empty for Done.
std::string CzechText(TCommandStatus status, std::string_view message);
std::string EnglishText(TCommandStatus status, std::string_view message);

// The same in the window's language.
std::string Text(TCommandStatus status, std::string_view message, TLanguage language);
inline std::string Text(const TCommandResult& result, TLanguage language) {
  return Text(result.Status, result.Message, language);
}

inline std::string CzechText(const TCommandResult& result) {
  return CzechText(result.Status, result.Message);
}
inline std::string EnglishText(const TCommandResult& result) {
  return EnglishText(result.Status, result.Message);
}

}  // namespace zetl
