// The resonance search: section [Hledani] of nastaveni.ini. Read from one snapshot; a save
// writes only its own keys, every other byte of the file stays.
#pragma once

#include <initializer_list>
#include <string>

#include "ini_profile.h"
#include "resonance_search.h"

namespace zetl {

// Ustaleni: the settle time in ms, 0..10000; Cteni: reads per probe, 1..20. A key that is
// missing, no integer or outside its range reads as its default. The span is no setting.
TSearchSettings LoadSearchSettings(const TIniProfile& IniFile);

enum class TSearchKey { Settle, Reads };
// Writes the given keys, held within their ranges.
void SaveSearchKeys(TIniProfile& IniFile, const TSearchSettings& settings,
                    std::initializer_list<TSearchKey> keys);

// The same on the file at path: the load reads one snapshot and never creates or changes the
// file; the save writes its keys in one replace under the writers' lock, or nothing, raising
// EIniFileException.
TSearchSettings LoadSearchSettings(const std::string& path);
void SaveSearchKeys(const std::string& path, const TSearchSettings& settings,
                    std::initializer_list<TSearchKey> keys);

}  // namespace zetl
