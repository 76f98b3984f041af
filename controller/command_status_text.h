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
// A result's text: a port that is not available or refused the byte is named in the
// language, whatever words its error came with.
std::string Text(const TCommandResult& result, TLanguage language);
// Why a frequency has no byte: its result's text.
inline std::string Text(const TBankByte& bank, TLanguage language) {
  return Text(bank.Result, language);
}

inline std::string CzechText(const TCommandResult& result) {
  return Text(result, TLanguage::Czech);
}
inline std::string EnglishText(const TCommandResult& result) {
  return Text(result, TLanguage::English);
}

}  // namespace zetl
