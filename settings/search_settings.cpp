/*
 * Turns the two search keys of the settings into checked numbers and writes them back, both driven
 * by one table of name, field, range and default. Loading swaps an unusable value for its default
 * and records a problem, which can then be put into a sentence; saving clamps instead. The
 * overloads taking a path wrap the profile ones, so the rules exist once.
 */
#include "search_settings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ini_file.h"
#include "number_text.h"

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

// A row's position is its TSearchKey value: the check casts the index to the enum and the save
// casts back, so reordering one without the other would mix up the keys.
constexpr std::array<TSearchKeyRow, 2> Keys{{
    {"Ustaleni", &TSearchSettings::SettleMs, LowestSearchSettleMs, MaxSearchSettleMs,
     DefaultSearchSettleMs},
    {"Cteni", &TSearchSettings::ReadsPerProbe, 1, MaxReadsPerProbe, DefaultReadsPerProbe},
}};
// Catches a row count that no longer fits the enum, but not rows in the wrong order.
static_assert(static_cast<size_t>(TSearchKey::Reads) + 1 == Keys.size());

}  // namespace

TCheckedSearchSettings CheckSearchSettings(const TIniProfile& IniFile) {
  TCheckedSearchSettings checked;
  for (size_t index = 0; index < Keys.size(); ++index) {
    const TSearchKeyRow& key = Keys[index];
    const std::string written = IniFile.ReadString(Section, key.Name, "");
    const std::optional<int32_t> value = ParseIntegerText(written);
    const bool within = value && *value >= key.Lowest && *value <= key.Highest;
    checked.Settings.*key.Field = within ? *value : key.Default;
    // A blank value takes the default silently. Cteni=21, outside 1..20, also takes the default,
    // not 20, but is reported.
    if (!within && written.find_first_not_of(" \t") != std::string::npos)
      checked.Problems.push_back({static_cast<TSearchKey>(index), std::string(key.Name), written,
                                  key.Lowest, key.Highest, key.Default});
  }
  return checked;
}

TSearchSettings LoadSearchSettings(const TIniProfile& IniFile) {
  return CheckSearchSettings(IniFile).Settings;
}

std::string ProblemText(const TSearchSettingProblem& problem, const std::string& path) {
  return problem.Name + "=" + problem.Written + " in [Hledani] of " + path +
         " is not a whole number from " + std::to_string(problem.Lowest) + " to " +
         std::to_string(problem.Highest) + ", so the search uses " + std::to_string(problem.Used) +
         ".";
}

void SaveSearchKeys(TIniProfile& IniFile, const TSearchSettings& settings,
                    std::initializer_list<TSearchKey> keys) {
  for (const TSearchKey which : keys) {
    const TSearchKeyRow& key = Keys.at(static_cast<size_t>(which));
    // Unlike the load, an out-of-range number goes to the nearest limit: 25 reads are written as
    // 20.
    IniFile.WriteInteger(Section, key.Name,
                         std::clamp(settings.*key.Field, key.Lowest, key.Highest));
  }
}

TCheckedSearchSettings CheckSearchSettings(const std::string& path) {
  return CheckSearchSettings(ReadIniSnapshot(path).Profile);
}

TSearchSettings LoadSearchSettings(const std::string& path) {
  return CheckSearchSettings(path).Settings;
}

void SaveSearchKeys(const std::string& path, const TSearchSettings& settings,
                    std::initializer_list<TSearchKey> keys) {
  UpdateIniFile(path, [&](TIniProfile& file) { SaveSearchKeys(file, settings, keys); });
}

}  // namespace zetl
