// What a command's result says, in the window's language and in English for the command line
// and standard error: one table for every caller.
#pragma once

#include <string>

#include "language.h"
#include "loop_controller.h"

namespace zetl {

// A lower-case clause without a full stop, to follow "Nepřeladěno: " or to begin a sentence:
// for a failure, the error's words; for a port, a sentence naming it ("Port COM2 není k
// dispozici"). Empty for Done.
std::string Text(const TCommandResult& result, TLanguage language);
// Why a frequency has no byte: its result's text.
inline std::string Text(const TBankByte& bank, TLanguage language) {
  return Text(bank.Result, language);
}

}  // namespace zetl
