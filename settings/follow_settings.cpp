/*
 * Loads and saves the follow settings through one table that pairs each key's name with its reader
 * and its writer. A load runs the readers over a default-constructed settings object; a save looks
 * up rows by TFollowKey and writes their texts. The overloads taking a path wrap those taking a
 * profile, so both apply the same rules to values.
 */
#include "follow_settings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "ini_file.h"
#include "number_text.h"

namespace zetl {

namespace {

constexpr std::string_view Section = "Sledovani";

// The section's keys in the order of TFollowKey: each reads its field from the profile, a
// missing or invalid value as the default, and gives the text a save writes.
struct TFollowKeyRow {
  std::string_view Name;
  void (*Read)(const TIniProfile& file, std::string_view name, TFollowSettings& settings);
  std::string (*Written)(const TFollowSettings& settings);
};

constexpr std::array<TFollowKeyRow, 4> Keys{{
    {"Zapnuto",
     [](const TIniProfile& file, std::string_view name, TFollowSettings& settings) {
       // The fallback 0 makes a missing or invalid value read as off; 1 alone turns following on.
       settings.Enabled = file.ReadIntegerWithin(Section, name, 0, 1, 0) == 1;
     },
     [](const TFollowSettings& settings) { return IntToStr(settings.Enabled ? 1 : 0); }},
    {"Adresa",
     [](const TIniProfile& file, std::string_view name, TFollowSettings& settings) {
       // Text that does not parse leaves the field untouched, so the default address stands only
       // because the load starts from fresh settings.
       if (std::optional<TRigAddress> parsed = ParseRigAddress(file.ReadString(Section, name, "")))
         settings.Address = *parsed;
     },
     [](const TFollowSettings& settings) { return FormatRigAddress(settings.Address); }},
    {"Interval",
     [](const TIniProfile& file, std::string_view name, TFollowSettings& settings) {
       // Out of range is treated differently from the settle time: an interval of 20 becomes 50,
       // whereas a settle time of 70000 falls back to 300.
       settings.IntervalMs =
           ClampPollInterval(file.ReadInteger(Section, name, DefaultPollIntervalMs));
     },
     [](const TFollowSettings& settings) {
       return IntToStr(ClampPollInterval(settings.IntervalMs));
     }},
    {"Ustaleni",
     [](const TIniProfile& file, std::string_view name, TFollowSettings& settings) {
       settings.SettleMs = file.ReadIntegerWithin(Section, name, 0, MaxSettleMs, DefaultSettleMs);
     },
     [](const TFollowSettings& settings) {
       // A save clamps instead of falling back: 70000 in memory is written as 60000, which the
       // next load accepts.
       return IntToStr(std::clamp(settings.SettleMs, 0, MaxSettleMs));
     }},
}};
// Settle must stay the last enumerator for this to hold: 3 + 1 = 4 rows. The order of the rows is
// not checked, and a swap would save a value under another setting's name.
static_assert(static_cast<size_t>(TFollowKey::Settle) + 1 == Keys.size());

}  // namespace

TFollowSettings LoadFollowSettings(const TIniProfile& IniFile) {
  TFollowSettings settings;
  for (const TFollowKeyRow& key : Keys) key.Read(IniFile, key.Name, settings);
  return settings;
}

void SaveFollowSettings(TIniProfile& IniFile, const TFollowSettings& settings) {
  SaveFollowKeys(
      IniFile, settings,
      {TFollowKey::Enabled, TFollowKey::Address, TFollowKey::Interval, TFollowKey::Settle});
}

// Keys are written one after another, so an error at the third leaves the first two already
// changed in the profile.
void SaveFollowKeys(TIniProfile& IniFile, const TFollowSettings& settings,
                    std::initializer_list<TFollowKey> keys) {
  for (const TFollowKey which : keys) {
    // The enum value is the row index; at() raises std::out_of_range for a value beyond the table
    // instead of reading past it.
    const TFollowKeyRow& key = Keys.at(static_cast<size_t>(which));
    IniFile.WriteString(Section, key.Name, key.Written(settings));
  }
}

TFollowSettings LoadFollowSettings(const std::string& path) {
  return LoadFollowSettings(ReadIniSnapshot(path).Profile);
}

void SaveFollowSettings(const std::string& path, const TFollowSettings& settings) {
  UpdateIniFile(path, [&](TIniProfile& file) { SaveFollowSettings(file, settings); });
}

void SaveFollowKeys(const std::string& path, const TFollowSettings& settings,
                    std::initializer_list<TFollowKey> keys) {
  // The lambda holds the settings and the key list by reference, and the list's array belongs to
  // the caller's expression, so it must run before this call returns.
  UpdateIniFile(path, [&](TIniProfile& file) { SaveFollowKeys(file, settings, keys); });
}

}  // namespace zetl
