// The resonance search: section [Hledani] of nastaveni.ini. Read from one snapshot; a save
// writes only its own keys, every other byte of the file stays.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "ini_profile.h"
#include "resonance_search.h"

namespace zetl {

// A settle of no time reads the meter before the receiver's AGC has followed the relays.
inline constexpr int32_t LowestSearchSettleMs = 1;

enum class TSearchKey { Settle, Reads };

// A value of the section that could not be used: the key, its text as written, the range it
// must lie in and the value used in its place.
struct TSearchSettingProblem {
  TSearchKey Key = TSearchKey::Settle;
  std::string Name;
  std::string Written;
  int32_t Lowest = 0;
  int32_t Highest = 0;
  int32_t Used = 0;

  bool operator==(const TSearchSettingProblem&) const = default;
};

struct TCheckedSearchSettings {
  TSearchSettings Settings;
  std::vector<TSearchSettingProblem> Problems;  // in the order of TSearchKey
};

// Ustaleni: the settle time in ms, 1..10000; Cteni: reads per probe, 1..20. A key that is
// missing or empty reads as its default; one that is no whole number or outside its range
// reads as its default too, and is named among the problems. The span is no setting.
TCheckedSearchSettings CheckSearchSettings(const TIniProfile& IniFile);
TSearchSettings LoadSearchSettings(const TIniProfile& IniFile);

// One English sentence naming the problem in the settings file at path, for standard error.
std::string ProblemText(const TSearchSettingProblem& problem, const std::string& path);
// Writes the given keys, held within their ranges.
void SaveSearchKeys(TIniProfile& IniFile, const TSearchSettings& settings,
                    std::initializer_list<TSearchKey> keys);

// The same on the file at path: the load reads one snapshot and never creates or changes the
// file; the save writes its keys in one replace under the writers' lock, or nothing, raising
// EIniFileException.
TCheckedSearchSettings CheckSearchSettings(const std::string& path);
TSearchSettings LoadSearchSettings(const std::string& path);
void SaveSearchKeys(const std::string& path, const TSearchSettings& settings,
                    std::initializer_list<TSearchKey> keys);

}  // namespace zetl
