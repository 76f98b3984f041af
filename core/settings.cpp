/*
 * Moves the antenna and port settings between an ini profile and the parameter set, and finds the
 * device path for a port number. Loading and saving go through one shared set of section and key
 * names, so what one writes the other looks up under the same name. The port-to-device table is
 * only read: saving leaves it out, and it serves later lookups of a port's path. The overloads
 * taking a path open the ini file and hand it to the profile versions.
 */
#include "settings.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "ini_file.h"
#include "number_text.h"

namespace zetl {

namespace {

struct TSettingsKey {
  std::string_view Section;
  std::string_view Name;
};

// These names are the file's format. Renaming one makes existing files lose that setting, since
// loading would look under the new name and fall back to its default.
constexpr TSettingsKey PortKey{"PORT", "Port"};
constexpr TSettingsKey BaudRateKey{"PORT", "Rychlost"};
constexpr TSettingsKey AutoSendKey{"PORT", "Pamet"};
constexpr TSettingsKey LoopDiameterKey{"Antena", "Prumer smycky"};
constexpr TSettingsKey LoopDiameterUnitKey{"Antena", "Prumer smycky jednotka"};
constexpr TSettingsKey WireDiameterKey{"Antena", "Prumer vodice"};
constexpr TSettingsKey WireDiameterUnitKey{"Antena", "Prumer vodice jednotka"};
constexpr TSettingsKey MaterialKey{"Antena", "Material"};
constexpr TSettingsKey ParasiticCapacitanceKey{"Ladici cast", "Parazitni kapacita"};
constexpr TSettingsKey ParasiticCapacitanceUnitKey{"Ladici cast", "Parazitni kapacita jednotka"};
// "Horní kmitocet" with the "í" of code page 1250, the file's encoding.
constexpr TSettingsKey UpperFrequencyLimitKey{"Meze frekvence", "Horn\xED kmitocet"};
constexpr TSettingsKey LowerFrequencyLimitKey{"Meze frekvence", "Dolni kmitocet"};

// The keys in this section are not fixed, so it is listed key by key instead of having constants
// like those above.
constexpr std::string_view DevicesSection = "Zarizeni";

int32_t Read(const TIniProfile& IniFile, TSettingsKey key, int32_t defaultValue) {
  return IniFile.ReadInteger(key.Section, key.Name, defaultValue);
}

void Write(TIniProfile& IniFile, TSettingsKey key, int32_t value) {
  IniFile.WriteInteger(key.Section, key.Name, value);
}

// The n of a key "COM<n>" (letter case aside), n in decimal digits only.
std::optional<int32_t> PortNumberOfKey(std::string_view key) {
  // The length test comes first, so the three letters can be indexed and at least one character is
  // left for the number. Setting bit 0x20 folds an ASCII capital to its small letter: 'C' (0x43)
  // becomes 'c' (0x63).
  if (key.size() <= 3 || (key[0] | 0x20) != 'c' || (key[1] | 0x20) != 'o' ||
      (key[2] | 0x20) != 'm') {
    return std::nullopt;
  }
  const std::string_view digits = key.substr(3);
  // Checked before parsing so that a sign or a blank disqualifies the key: "COM+3" and "COM 3"
  // name no port.
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return ParseIntegerText(digits);
}

TPortDevices ReadPortDevices(const TIniProfile& IniFile) {
  TPortDevices devices;
  for (const std::string& key : IniFile.ReadSection(DevicesSection)) {
    const std::optional<int32_t> port = PortNumberOfKey(key);
    if (!port) continue;
    std::string device = IniFile.ReadString(DevicesSection, key, "");
    // An empty value counts as no entry: it neither blocks a later key with the same number nor
    // hides the default path in DevicePathForPort.
    if (!device.empty()) devices.emplace(*port, std::move(device));  // the first entry wins
  }
  return devices;
}

}  // namespace

std::string SettingsFilePath() {
  // Given a null buffer, getcwd allocates the result with malloc, hence free as the deleter. The
  // path follows the current directory at the time of the call, so a change of directory between
  // loading and saving would lead to another file.
  const std::unique_ptr<char, decltype(&std::free)> directory(::getcwd(nullptr, 0), &std::free);
  // Without a current directory (it was removed) the name alone is what is left.
  if (!directory) return "nastaveni.ini";
  return std::string(directory.get()) + "/nastaveni.ini";
}

// Overwrites every field listed here, with the default where the file has no value, so earlier
// contents do not survive. Values are taken as read, with no range check at this point.
void LoadSettings(const TIniProfile& IniFile, TAntennaParameters& p, TPortDevices& devices) {
  p.PortNumber = Read(IniFile, PortKey, 2);
  p.BaudRate = Read(IniFile, BaudRateKey, 9600);
  p.AutoSend = Read(IniFile, AutoSendKey, 1);
  p.LoopDiameter = Read(IniFile, LoopDiameterKey, 47);
  p.LoopDiameterUnit = Read(IniFile, LoopDiameterUnitKey, 2);
  p.WireDiameter = Read(IniFile, WireDiameterKey, 4);
  p.WireDiameterUnit = Read(IniFile, WireDiameterUnitKey, 3);
  p.Material = Read(IniFile, MaterialKey, 0);
  p.ParasiticCapacitance = Read(IniFile, ParasiticCapacitanceKey, 0);
  p.ParasiticCapacitanceUnit = Read(IniFile, ParasiticCapacitanceUnitKey, 4);
  p.UpperFrequencyLimit = Read(IniFile, UpperFrequencyLimitKey, 30000000);
  p.LowerFrequencyLimit = Read(IniFile, LowerFrequencyLimitKey, 30);
  // Replaces the whole table rather than merging, so ports from an earlier load are gone.
  devices = ReadPortDevices(IniFile);
}

// A new setting needs a line both here and in LoadSettings, under the same key.
void SaveSettings(TIniProfile& IniFile, const TAntennaParameters& p) {
  Write(IniFile, PortKey, p.PortNumber);
  Write(IniFile, BaudRateKey, p.BaudRate);
  Write(IniFile, AutoSendKey, p.AutoSend);
  Write(IniFile, LoopDiameterKey, p.LoopDiameter);
  Write(IniFile, LoopDiameterUnitKey, p.LoopDiameterUnit);
  Write(IniFile, WireDiameterKey, p.WireDiameter);
  Write(IniFile, WireDiameterUnitKey, p.WireDiameterUnit);
  Write(IniFile, MaterialKey, p.Material);
  IniFile.WriteString(ParasiticCapacitanceKey.Section, ParasiticCapacitanceKey.Name,
                      FloatToStr(p.ParasiticCapacitance));
  Write(IniFile, ParasiticCapacitanceUnitKey, p.ParasiticCapacitanceUnit);
  Write(IniFile, UpperFrequencyLimitKey, p.UpperFrequencyLimit);
  Write(IniFile, LowerFrequencyLimitKey, p.LowerFrequencyLimit);
}

void LoadSettings(const std::string& path, TAntennaParameters& p, TPortDevices& devices) {
  LoadSettings(TIniFile(path), p, devices);
}

void SaveSettings(const std::string& path, const TAntennaParameters& p) {
  // A named object is needed because the profile version takes a non-const reference, which a
  // temporary cannot bind to; loading takes a const one and can use a temporary.
  TIniFile IniFile(path);
  SaveSettings(IniFile, p);
}

// A configured device goes before the rule, whatever its number. Without one, COM numbers count
// from 1 and ttyS from 0, so port 3 gives "/dev/ttyS2"; zero or a negative number gives an empty
// path.
std::string DevicePathForPort(const TPortDevices& devices, int32_t portNumber) {
  if (const auto entry = devices.find(portNumber); entry != devices.end()) return entry->second;
  if (portNumber >= 1) return "/dev/ttyS" + std::to_string(portNumber - 1);
  return "";
}

}  // namespace zetl
