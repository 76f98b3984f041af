#include "search_settings.h"

#include <algorithm>
#include <string_view>

#include "ini_file.h"

namespace zetl {

namespace {

constexpr std::string_view Section = "Hledani";
constexpr std::string_view SettleKey = "Ustaleni";
constexpr std::string_view ReadsKey = "Cteni";

}  // namespace

TSearchSettings LoadSearchSettings(const TIniProfile& IniFile) {
  TSearchSettings settings;
  settings.SettleMs =
      IniFile.ReadIntegerWithin(Section, SettleKey, 0, MaxSearchSettleMs, DefaultSearchSettleMs);
  settings.ReadsPerProbe =
      IniFile.ReadIntegerWithin(Section, ReadsKey, 1, MaxReadsPerProbe, DefaultReadsPerProbe);
  return settings;
}

void SaveSearchKeys(TIniProfile& IniFile, const TSearchSettings& settings,
                    std::initializer_list<TSearchKey> keys) {
  for (const TSearchKey key : keys) {
    switch (key) {
      case TSearchKey::Settle:
        IniFile.WriteInteger(Section, SettleKey,
                             std::clamp(settings.SettleMs, 0, MaxSearchSettleMs));
        break;
      case TSearchKey::Reads:
        IniFile.WriteInteger(Section, ReadsKey,
                             std::clamp(settings.ReadsPerProbe, 1, MaxReadsPerProbe));
        break;
    }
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
