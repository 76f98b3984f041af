// An error as a result carries it, and its words in the language. A result keeps the error's
// kind and figures rather than a sentence, so that the window and the command line each say
// it in their own language.
#pragma once

#include <exception>
#include <string>

#include "errors.h"
#include "language.h"

namespace zetl {

struct TError {
  enum class TKind {
    None,
    OwnWords,      // an error whose words are the program's own in either language
    NoInductance,  // a loop without inductance, from its figures
  };
  TKind Kind = TKind::None;
  // OwnWords: the error's text as it came ("'x' is not a valid integer value", "Floating
  // point division by zero", "Unable to write to nastaveni.ini").
  std::string OwnWords;
  TNoInductance Loop;  // NoInductance

  explicit operator bool() const { return Kind != TKind::None; }
};

// What a caught error is, as a value.
TError ErrorOf(const std::exception& error);
// An error whose own words are the program's: "A search is already running."
TError ErrorInWords(std::string words);

// "Smyčka o průměru 30 mm s vodičem o průměru 45 mm nemá kladnou indukčnost: …", "A loop of
// 30 mm with a wire of 45 mm has no positive inductance: …", without a full stop.
std::string Text(const TNoInductance& loop, TLanguage language);
// An error's words in the language; empty for none.
std::string Text(const TError& error, TLanguage language);

}  // namespace zetl
