// The settings file nastaveni.ini: twelve keys of the parameter set, and the map of
// serial port numbers to devices.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "antenna_parameters.h"
#include "ini_profile.h"

namespace zetl {

// COM n -> device path, from the optional section [Zarizeni] (keys "COM<n>").
// Read at load, never written by the program.
using TPortDevices = std::map<int32_t, std::string>;

// The current directory followed by "/nastaveni.ini", built anew at each call.
std::string SettingsFilePath();

// Reads the twelve keys in order, each with its default, and the device map.
void LoadSettings(const TIniProfile& IniFile, TAntennaParameters& p, TPortDevices& devices);
// Writes the twelve keys in order; a refused write stops it with the profile's error.
void SaveSettings(TIniProfile& IniFile, const TAntennaParameters& p);

// The same on the file at path, read once. The load never creates or changes the file; the
// save writes the twelve keys in one replace under the writers' lock, or nothing, raising
// EIniFileException.
void LoadSettings(const std::string& path, TAntennaParameters& p, TPortDevices& devices);
void SaveSettings(const std::string& path, const TAntennaParameters& p);

// What the start-up fill leaves for the controls: the material row, and for each unit
// whether its stored row exists (otherwise the layout's row stays shown).
struct TStartupFill {
  int32_t MaterialIndex = 0;
  bool LoopUnitValid = false;
  bool WireUnitValid = false;
  bool CapacitanceUnitValid = false;
};

// The parameter set at start-up: the fixed constants, the stored values (defaults for what
// is missing), the material's constants and the unit factors of stored rows, the bank.
TStartupFill FillParameters(const TIniProfile& IniFile, TAntennaParameters& p,
                            TPortDevices& devices);

// The device for COM n: the [Zarizeni] entry, else /dev/ttyS(n-1) for n >= 1, else "".
std::string DevicePathForPort(const TPortDevices& devices, int32_t portNumber);

}  // namespace zetl
