// The calibration points in nastaveni.ini, section [Kalibrace]: one key per point, its
// frequency in hertz, with the byte found best there as its value ("7030000=88"), and
// "Pouzit=1" while the calibration is in use. Only the operator's explicit actions write it,
// one key at a time; lines the program cannot read are reported and left as they are.
// Beside it, section [Nalezeno]: the clear peaks the resonance search found, in the same form
// ("7100000=78": byte 78 was the loudest at 7.1 MHz), written when a search ends on one.
// And section [Zmereno]: the resonances a receiver sweep measured, one key per byte, the
// resonance and its uncertainty (one standard deviation) in whole hertz ("78=7012345 250");
// a later measurement of a byte replaces its line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank_knowledge.h"
#include "calibration.h"
#include "ini_profile.h"

namespace zetl {

inline constexpr std::string_view CalibrationSection = "Kalibrace";
inline constexpr std::string_view CalibrationInUseKey = "Pouzit";
inline constexpr std::string_view FoundSection = "Nalezeno";
inline constexpr std::string_view MeasuredSection = "Zmereno";
// A peak found within this fraction of another's frequency replaces it: the later search knows
// the loop as it is now.
inline constexpr double FoundReplacesWithin = 0.002;

struct TCalibrationSettings {
  std::vector<TCalibrationPoint> Points;  // by rising frequency
  bool InUse = false;                     // "Pouzit=1"; absent or invalid is off
  // The key texts of the section's lines that were ignored, in file order: a key that is no
  // whole positive number of hertz in plain digits, a byte outside 0..255, a "Pouzit"
  // other than 0 or 1; then the whole lines no read sees, a line without "=" and each line
  // of a later [Kalibrace] section.
  std::vector<std::string> InvalidEntries;
  // The search's clear peaks, by rising frequency, and the keys of [Nalezeno] that are none.
  std::vector<TFoundResonance> Found;
  std::vector<std::string> FoundInvalidEntries;
  // The measured resonances by rising byte, and the keys of [Zmereno] that are none: a key that
  // is no byte 0..255 in plain digits, a value that is not two whole positive numbers of hertz
  // with one space between; then the whole lines no read sees, as in [Kalibrace].
  std::vector<TMeasuredResonance> Measured;
  std::vector<std::string> MeasuredInvalidEntries;
};

// Reads the section; never writes.
TCalibrationSettings LoadCalibration(const TIniProfile& IniFile);

// Each writes one key, or deletes one, and raises what the profile raises (EIniFileException
// for the file). A point at a frequency that has one replaces its byte in place.
// StoreCalibrationPoint raises Exception, writing nothing, for a frequency that is not
// positive or a byte outside 0..255.
void StoreCalibrationPoint(TIniProfile& IniFile, TCalibrationPoint point);
void RemoveCalibrationPoint(TIniProfile& IniFile, int64_t frequencyHz);
void SetCalibrationInUse(TIniProfile& IniFile, bool inUse);
// Writes a found peak, deleting the peaks it replaces (FoundReplacesWithin); raises as
// StoreCalibrationPoint does.
void StoreFoundResonance(TIniProfile& IniFile, TFoundResonance found);
// Writes a measured resonance in whole hertz, its uncertainty at least 1 Hz, replacing the
// byte's line; raises Exception, writing nothing, for a byte outside 0..255, a frequency that
// that rounds to no positive whole hertz or an uncertainty that is not positive, or either not
// finite.
void StoreMeasuredResonance(TIniProfile& IniFile, TMeasuredResonance measured);
void RemoveMeasuredResonance(TIniProfile& IniFile, int32_t byte);

}  // namespace zetl
