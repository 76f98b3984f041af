// The language the operator reads: Czech unless English is chosen, for one run (--lang) or
// stored in the settings file. Command-line help and errors are English in either.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zetl {

enum class TLanguage { Czech, English };

// "cs" or "en", as --lang and the settings file write it, in any letter case (a hand-edited
// "EN" means English just as well); nullopt for anything else.
constexpr std::optional<TLanguage> LanguageOfCode(std::string_view code) {
  const auto is = [code](std::string_view lower) {
    if (code.size() != lower.size()) return false;
    for (std::size_t i = 0; i < code.size(); ++i)
      if ((code[i] >= 'A' && code[i] <= 'Z' ? char(code[i] - 'A' + 'a') : code[i]) != lower[i])
        return false;
    return true;
  };
  if (is("cs")) return TLanguage::Czech;
  if (is("en")) return TLanguage::English;
  return std::nullopt;
}

constexpr std::string_view LanguageCode(TLanguage language) {
  return language == TLanguage::English ? "en" : "cs";
}

}  // namespace zetl
