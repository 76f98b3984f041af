// The language the operator reads: Czech unless English is chosen, for one run (--lang) or
// stored in the settings file. Command-line help and errors are English in either.
#pragma once

#include <optional>
#include <string_view>

namespace zetl {

enum class TLanguage { Czech, English };

// "cs" or "en", as --lang and the settings file write it; nullopt for anything else.
constexpr std::optional<TLanguage> LanguageOfCode(std::string_view code) {
  if (code == "cs") return TLanguage::Czech;
  if (code == "en") return TLanguage::English;
  return std::nullopt;
}

constexpr std::string_view LanguageCode(TLanguage language) {
  return language == TLanguage::English ? "en" : "cs";
}

}  // namespace zetl
