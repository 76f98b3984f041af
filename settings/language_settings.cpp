/*
 * Loads, saves and chooses the language of the texts. The overloads on a path only wrap those on a
 * profile, through a snapshot for the load and a callback of UpdateIniFile for the save.
 * ChooseLanguage builds on the load and turns a bad stored value into a warning.
 */
#include "language_settings.h"

#include <string_view>

#include "ini_file.h"

namespace zetl {

namespace {

constexpr std::string_view Section = "Rozhrani";
constexpr std::string_view LanguageKey = "Jazyk";

}  // namespace

TStoredLanguage LoadLanguage(const TIniProfile& IniFile) {
  const std::string value = IniFile.ReadString(Section, LanguageKey, "");
  // A missing key and an empty value end alike: no choice and no BadValue, hence no warning.
  if (value.empty()) return {};
  if (const std::optional<TLanguage> language = LanguageOfCode(value)) return {language, ""};
  return {std::nullopt, value};
}

void SaveLanguage(TIniProfile& IniFile, TLanguage language) {
  IniFile.WriteString(Section, LanguageKey, LanguageCode(language));
}

TStoredLanguage LoadLanguage(const std::string& path) {
  return LoadLanguage(ReadIniSnapshot(path).Profile);
}

void SaveLanguage(const std::string& path, TLanguage language) {
  UpdateIniFile(path, [&](TIniProfile& file) { SaveLanguage(file, language); });
}

TLanguageChoice ChooseLanguage(std::optional<TLanguage> option, const std::string& path) {
  // The stored choice is not read at all when the option decides.
  if (option) return {*option, ""};
  const TStoredLanguage stored = LoadLanguage(path);
  // An empty BadValue covers both a valid choice and none at all; Or() supplies Czech for the
  // second.
  if (stored.BadValue.empty()) return {stored.Or(TLanguage::Czech), ""};
  return {TLanguage::Czech, "Jazyk=" + stored.BadValue + " in [Rozhrani] of " + path +
                                " is no language (cs or en), so the texts stay Czech."};
}

}  // namespace zetl
