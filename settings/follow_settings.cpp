#include "follow_settings.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "ini_file.h"

namespace zetl {

namespace {

constexpr std::string_view Section = "Sledovani";
constexpr std::string_view EnabledKey = "Zapnuto";
constexpr std::string_view AddressKey = "Adresa";
constexpr std::string_view IntervalKey = "Interval";
constexpr std::string_view SettleKey = "Ustaleni";

}  // namespace

TFollowSettings LoadFollowSettings(const TIniProfile& IniFile) {
  TFollowSettings settings;
  settings.Enabled = IniFile.ReadIntegerWithin(Section, EnabledKey, 0, 1, 0) == 1;
  const std::string address = IniFile.ReadString(Section, AddressKey, "");
  if (std::optional<TRigAddress> parsed = ParseRigAddress(address)) settings.Address = *parsed;
  settings.IntervalMs =
      ClampPollInterval(IniFile.ReadInteger(Section, IntervalKey, DefaultPollIntervalMs));
  settings.SettleMs =
      IniFile.ReadIntegerWithin(Section, SettleKey, 0, MaxSettleMs, DefaultSettleMs);
  return settings;
}

void SaveFollowSettings(TIniProfile& IniFile, const TFollowSettings& settings) {
  SaveFollowKeys(
      IniFile, settings,
      {TFollowKey::Enabled, TFollowKey::Address, TFollowKey::Interval, TFollowKey::Settle});
}

void SaveFollowKeys(TIniProfile& IniFile, const TFollowSettings& settings,
                    std::initializer_list<TFollowKey> keys) {
  for (const TFollowKey key : keys) {
    switch (key) {
      case TFollowKey::Enabled:
        IniFile.WriteInteger(Section, EnabledKey, settings.Enabled ? 1 : 0);
        break;
      case TFollowKey::Address:
        IniFile.WriteString(Section, AddressKey, FormatRigAddress(settings.Address));
        break;
      case TFollowKey::Interval:
        IniFile.WriteInteger(Section, IntervalKey, ClampPollInterval(settings.IntervalMs));
        break;
      case TFollowKey::Settle:
        IniFile.WriteInteger(Section, SettleKey, std::clamp(settings.SettleMs, 0, MaxSettleMs));
        break;
    }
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
  UpdateIniFile(path, [&](TIniProfile& file) { SaveFollowKeys(file, settings, keys); });
}

}  // namespace zetl
