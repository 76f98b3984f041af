/*
 * Moves the search settings between a profile and TSearchSettings by way of one table, Keys, that
 * gives each key its field, range and default. Loading walks the whole table; saving picks rows by
 * TSearchKey. The overloads on a path run the same code on a snapshot or inside UpdateIniFile.
 */
#include "search_settings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ini_file.h"

namespace zetl {

namespace {

constexpr std::string_view Section = "Hledani";

// The section's keys in the order of TSearchKey, each a whole number within its range.
struct TSearchKeyRow {
  std::string_view Name;
  int32_t TSearchSettings::*Field;
  int32_t Lowest;
  int32_t Highest;
  int32_t Default;
};

// SaveSearchKeys uses the enum's value as the row number, so a row out of order would write the
// wrong key.
constexpr std::array<TSearchKeyRow, 2> Keys{{
    {"Ustaleni", &TSearchSettings::SettleMs, 0, MaxSearchSettleMs, DefaultSearchSettleMs},
    {"Cteni", &TSearchSettings::ReadsPerProbe, 1, MaxReadsPerProbe, DefaultReadsPerProbe},
}};
// Compares only the count up to Reads; two swapped rows would still compile.
static_assert(static_cast<size_t>(TSearchKey::Reads) + 1 == Keys.size());

}  // namespace

TSearchSettings LoadSearchSettings(const TIniProfile& IniFile) {
  TSearchSettings settings;
  for (const TSearchKeyRow& key : Keys)
    settings.*key.Field =
        IniFile.ReadIntegerWithin(Section, key.Name, key.Lowest, key.Highest, key.Default);
  return settings;
}

void SaveSearchKeys(TIniProfile& IniFile, const TSearchSettings& settings,
                    std::initializer_list<TSearchKey> keys) {
  for (const TSearchKey which : keys) {
    const TSearchKeyRow& key = Keys.at(static_cast<size_t>(which));
    // Clamped because a load replaces an out-of-range number by the default: 0 reads per probe is
    // stored as 1.
    IniFile.WriteInteger(Section, key.Name,
                         std::clamp(settings.*key.Field, key.Lowest, key.Highest));
  }
}

TSearchSettings LoadSearchSettings(const std::string& path) {
  return LoadSearchSettings(ReadIniSnapshot(path).Profile);
}

void SaveSearchKeys(const std::string& path, const TSearchSettings& settings,
                    std::initializer_list<TSearchKey> keys) {
  UpdateIniFile(path, [&](TIniProfile& file) { SaveSearchKeys(file, settings, keys); });
}

}  // namespace zetl
