// The operator's language: key Jazyk of section [Rozhrani] in nastaveni.ini, "cs" or "en".
// Read from one snapshot; a save writes only this key, every other byte of the file stays.
#pragma once

#include <optional>
#include <string>

#include "ini_profile.h"
#include "language.h"

namespace zetl {

struct TStoredLanguage {
  // The stored choice; nullopt when there is none or it is no language, which reads as Czech.
  std::optional<TLanguage> Language;
  // The value as written when it is no language, so that the caller can say so; empty
  // otherwise.
  std::string BadValue;

  TLanguage Or(TLanguage fallback) const { return Language.value_or(fallback); }
};

TStoredLanguage LoadLanguage(const TIniProfile& IniFile);
void SaveLanguage(TIniProfile& IniFile, TLanguage language);

// The same on the file at path: the load reads one snapshot and never creates or changes the
// file (a missing or unreadable file has no choice); the save writes the key in one replace
// under the writers' lock, or nothing, raising EIniFileException.
TStoredLanguage LoadLanguage(const std::string& path);
void SaveLanguage(const std::string& path, TLanguage language);

// The language of one run: the option (--lang) when given, else the stored choice of the
// settings file at path, else Czech. Warning: one English sentence naming a stored value that is
// no language (the run then reads Czech); empty otherwise.
struct TLanguageChoice {
  TLanguage Language = TLanguage::Czech;
  std::string Warning;
};
TLanguageChoice ChooseLanguage(std::optional<TLanguage> option, const std::string& path);

}  // namespace zetl
