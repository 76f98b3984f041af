#include "calibration_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>

#include "ascii_text.h"
#include "errors.h"
#include "ini_text.h"
#include "number_text.h"

namespace zetl {

namespace {

// Plain digits without a leading zero only: the key a store writes for that frequency, so
// that a store replaces it and a remove finds it.
std::optional<int64_t> FrequencyOfKey(std::string_view key) {
  if (!AllAsciiDigits(key) || key.front() == '0') {
    return std::nullopt;
  }
  int64_t frequencyHz = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), frequencyHz);
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;  // too large
  return frequencyHz;
}

std::optional<int32_t> ByteOfValue(std::string_view value) {
  const std::optional<int32_t> byte = ParseIntegerText(value);
  if (!byte || *byte < 0 || *byte > HighestControlByte) return std::nullopt;
  return byte;
}

std::string KeyOf(int64_t frequencyHz) { return std::to_string(frequencyHz); }

void RequireValid(int64_t frequencyHz, int32_t byte, const char* what) {
  if (frequencyHz <= 0 || byte < 0 || byte > HighestControlByte)
    throw Exception(std::string(what) + KeyOf(frequencyHz) + " Hz, byte " + std::to_string(byte));
}

// A key of the section that is no frequency, given its value: false when it is none the reader
// knows either.
using TOtherKey = std::function<bool(const std::string& key, const std::string& value)>;

// The section's frequency=byte lines by rising frequency; in file order, the keys that are
// neither one nor another key the reader takes, then the lines no read sees, to invalid.
template <typename TEntry>
std::vector<TEntry> LoadEntries(const TIniProfile& IniFile, std::string_view section,
                                std::vector<std::string>& invalid, const TOtherKey& other) {
  std::vector<TEntry> entries;
  for (const std::string& key : IniFile.ReadSection(section)) {
    const std::string value = IniFile.ReadString(section, key, "");
    if (other && other(key, value)) continue;
    const std::optional<int64_t> frequencyHz = FrequencyOfKey(key);
    const std::optional<int32_t> byte = ByteOfValue(value);
    if (frequencyHz && byte) {
      entries.push_back({*frequencyHz, *byte});
    } else {
      invalid.push_back(key);
    }
  }
  for (std::string& line : IniFile.ReadIgnoredLines(section)) invalid.push_back(std::move(line));
  std::sort(entries.begin(), entries.end(),
            [](const TEntry& a, const TEntry& b) { return a.FrequencyHz < b.FrequencyHz; });
  return entries;
}

}  // namespace

TCalibrationSettings LoadCalibration(const TIniProfile& IniFile) {
  TCalibrationSettings settings;
  const TOtherKey inUse = [&settings](const std::string& key, const std::string& value) {
    if (!SameIniName(key, CalibrationInUseKey)) return false;
    const std::optional<int32_t> on = ParseIntegerText(value);
    settings.InUse = on == 1;
    if (on != 0 && on != 1) settings.InvalidEntries.push_back(key);
    return true;
  };
  settings.Points =
      LoadEntries<TCalibrationPoint>(IniFile, CalibrationSection, settings.InvalidEntries, inUse);
  settings.Found =
      LoadEntries<TFoundResonance>(IniFile, FoundSection, settings.FoundInvalidEntries, {});
  return settings;
}

void StoreCalibrationPoint(TIniProfile& IniFile, TCalibrationPoint point) {
  RequireValid(point.FrequencyHz, point.Byte, "Invalid calibration point: ");
  IniFile.WriteString(CalibrationSection, KeyOf(point.FrequencyHz), IntToStr(point.Byte));
}

void RemoveCalibrationPoint(TIniProfile& IniFile, int64_t frequencyHz) {
  IniFile.DeleteKey(CalibrationSection, KeyOf(frequencyHz));
}

void SetCalibrationInUse(TIniProfile& IniFile, bool inUse) {
  IniFile.WriteString(CalibrationSection, CalibrationInUseKey, inUse ? "1" : "0");
}

void StoreFoundResonance(TIniProfile& IniFile, TFoundResonance found) {
  RequireValid(found.FrequencyHz, found.Byte, "Invalid found resonance: ");
  std::vector<std::string> invalid;
  for (const TFoundResonance& old :
       LoadEntries<TFoundResonance>(IniFile, FoundSection, invalid, {})) {
    const double apart = std::fabs(static_cast<double>(old.FrequencyHz - found.FrequencyHz));
    if (apart <= FoundReplacesWithin * static_cast<double>(found.FrequencyHz))
      IniFile.DeleteKey(FoundSection, KeyOf(old.FrequencyHz));
  }
  IniFile.WriteString(FoundSection, KeyOf(found.FrequencyHz), IntToStr(found.Byte));
}

}  // namespace zetl
