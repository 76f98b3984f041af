/*
 * Carries the antenna parameters between nastaveni.ini and TAntennaParameters by walking the
 * SettingsKeys table, and reads the map from port numbers to devices. FillParameters is the
 * start-up path: it sets the constants, loads the stored values, then derives the material and
 * unit data from them. DevicePathForPort later looks a port up in the loaded map.
 */
#include "settings.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "ascii_text.h"
#include "ini_file.h"
#include "number_text.h"
#include "settings_keys.h"

namespace zetl {

namespace {

constexpr std::string_view DevicesSection = "Zarizeni";

// The n of a key "COM<n>" (letter case aside), n in decimal digits only.
std::optional<int32_t> PortNumberOfKey(std::string_view key) {
  // The length is tested first, so a bare "COM" is refused; the digit test keeps out a sign, as in
  // "COM-1".
  if (key.size() <= 3 || !EqualIgnoringAsciiCase(key.substr(0, 3), "com") ||
      !AllAsciiDigits(key.substr(3))) {
    return std::nullopt;
  }
  return ParseIntegerText(key.substr(3));
}

TPortDevices ReadPortDevices(const TIniProfile& IniFile) {
  TPortDevices devices;
  for (const std::string& key : IniFile.ReadSection(DevicesSection)) {
    const std::optional<int32_t> port = PortNumberOfKey(key);
    if (!port) continue;
    std::string device = IniFile.ReadString(DevicesSection, key, "");
    // "COM2" and "com02" both mean port 2, and emplace keeps the one already there. An empty value
    // doesn't claim its port, so a later spelling can still fill it.
    if (!device.empty()) devices.emplace(*port, std::move(device));  // the first entry wins
  }
  return devices;
}

}  // namespace

std::string SettingsFilePath() {
  // With a null buffer getcwd allocates the text by malloc, so free must release it.
  const std::unique_ptr<char, decltype(&std::free)> directory(::getcwd(nullptr, 0), &std::free);
  // Without a current directory (it was removed) the name alone is what is left.
  if (!directory) return "nastaveni.ini";
  return std::string(directory.get()) + "/nastaveni.ini";
}

void LoadSettings(const TIniProfile& IniFile, TAntennaParameters& p, TPortDevices& devices) {
  for (const TSettingsKey& key : SettingsKeys) {
    const int32_t value = IniFile.ReadInteger(key.Section, key.Name, key.Default);
    // Each row of the table sets just one of the two member pointers, so a null Integer means that
    // Number is valid.
    if (key.Integer)
      p.*key.Integer = value;
    else
      p.*key.Number = value;
  }
  // Replaces the whole map; entries the caller had before don't survive.
  devices = ReadPortDevices(IniFile);
}

void SaveSettings(TIniProfile& IniFile, const TAntennaParameters& p) {
  for (const TSettingsKey& key : SettingsKeys) {
    if (key.Integer)
      IniFile.WriteInteger(key.Section, key.Name, p.*key.Integer);
    else
      IniFile.WriteString(key.Section, key.Name, FloatToStr(p.*key.Number));
  }
}

void LoadSettings(const std::string& path, TAntennaParameters& p, TPortDevices& devices) {
  LoadSettings(ReadIniSnapshot(path).Profile, p, devices);
}

void SaveSettings(const std::string& path, const TAntennaParameters& p) {
  UpdateIniFile(path, [&](TIniProfile& file) { SaveSettings(file, p); });
}

TStartupFill FillParameters(const TIniProfile& IniFile, TAntennaParameters& p,
                            TPortDevices& devices) {
  // These two have no key in the table, so the load can't supply them.
  p.TurnCount = 1;
  p.VacuumPermeability = VacuumPermeabilityValue;
  LoadSettings(IniFile, p, devices);

  TStartupFill fill;
  fill.MaterialIndex = p.Material == 0 ? 0 : 1;  // any other stored value is aluminium
  // Must follow the load, as must the unit selections below: they work from the stored indexes.
  SelectMaterial(p, fill.MaterialIndex);
  FillBankWeights(p);
  // A unit index outside its table leaves the factor at 0.0.
  fill.LoopUnitValid = SelectLengthUnit(p.LoopDiameterUnit, p.LoopDiameterUnit, p.LoopUnitFactor);
  fill.WireUnitValid = SelectLengthUnit(p.WireDiameterUnit, p.WireDiameterUnit, p.WireUnitFactor);
  fill.CapacitanceUnitValid = SelectCapacitanceUnit(
      p.ParasiticCapacitanceUnit, p.ParasiticCapacitanceUnit, p.CapacitanceUnitFactor);
  return fill;
}

std::string DevicePathForPort(const TPortDevices& devices, int32_t portNumber) {
  // Looked up before the range test, so even port 0 works when "COM0" has an entry.
  if (const auto entry = devices.find(portNumber); entry != devices.end()) return entry->second;
  // COM numbers start at 1 and ttyS numbers at 0: COM1 is /dev/ttyS0.
  if (portNumber >= 1) return "/dev/ttyS" + std::to_string(portNumber - 1);
  return "";
}

}  // namespace zetl
