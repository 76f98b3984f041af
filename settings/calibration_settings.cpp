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
std::optional<int64_t> WholeHertzOf(std::string_view key) {
  if (!AllAsciiDigits(key) || key.front() == '0') {
    return std::nullopt;
  }
  int64_t frequencyHz = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), frequencyHz);
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;  // too large
  return frequencyHz;
}

std::optional<int32_t> ByteOfValue(std::string_view value) {
  // Text that is no integer and a number out of range end alike, as no value, and the caller
  // reports the key.
  const std::optional<int32_t> byte = ParseIntegerText(value);
  if (!byte || *byte < 0 || *byte > HighestControlByte) return std::nullopt;
  return byte;
}

std::string KeyOf(int64_t frequencyHz) { return std::to_string(frequencyHz); }

void RequireValid(int64_t frequencyHz, int32_t byte, const char* what) {
  if (frequencyHz <= 0 || byte < 0 || byte > HighestControlByte)
    throw Exception(std::string(what) + KeyOf(frequencyHz) + " Hz, byte " + std::to_string(byte));
}

// A key of the section that is no entry, given its value: false when it is none the reader
// knows either.
using TOtherKey = std::function<bool(const std::string& key, const std::string& value)>;

// An entry of the section from its key and value; none when the line is no entry.
template <typename TEntry>
using TParse = std::function<std::optional<TEntry>(std::string_view key, std::string_view value)>;

// The section's entries in file order; in file order, the keys that are neither one nor another
// key the reader takes, then the lines no read sees, to invalid.
template <typename TEntry>
std::vector<TEntry> ReadEntries(const TIniProfile& IniFile, std::string_view section,
                                std::vector<std::string>& invalid, const TOtherKey& other,
                                const TParse<TEntry>& parse) {
  std::vector<TEntry> entries;
  for (const std::string& key : IniFile.ReadSection(section)) {
    const std::string value = IniFile.ReadString(section, key, "");
    if (other && other(key, value)) continue;
    if (std::optional<TEntry> entry = parse(key, value)) {
      entries.push_back(*entry);
    } else {
      invalid.push_back(key);
    }
  }
  for (std::string& line : IniFile.ReadIgnoredLines(section)) invalid.push_back(std::move(line));
  return entries;
}

// The section's frequency=byte lines by rising frequency, as ReadEntries reads them.
template <typename TEntry>
std::vector<TEntry> LoadEntries(const TIniProfile& IniFile, std::string_view section,
                                std::vector<std::string>& invalid, const TOtherKey& other) {
  std::vector<TEntry> entries = ReadEntries<TEntry>(
      IniFile, section, invalid, other,
      [](std::string_view key, std::string_view value) -> std::optional<TEntry> {
        const std::optional<int64_t> frequencyHz = WholeHertzOf(key);
        const std::optional<int32_t> byte = ByteOfValue(value);
        if (!frequencyHz || !byte) return std::nullopt;
        return TEntry{*frequencyHz, *byte};
      });
  std::sort(entries.begin(), entries.end(),
            [](const TEntry& a, const TEntry& b) { return a.FrequencyHz < b.FrequencyHz; });
  return entries;
}

// A byte as its key: the plain digits a store writes, "0" to "255".
std::optional<int32_t> ByteOfKey(std::string_view key) {
  if (!AllAsciiDigits(key) || (key.front() == '0' && key.size() > 1) || key.size() > 3)
    return std::nullopt;
  int32_t byte = 0;
  std::from_chars(key.data(), key.data() + key.size(), byte);
  if (byte > HighestControlByte) return std::nullopt;
  return byte;
}

// "7012345 250": the resonance and its uncertainty, whole hertz each, one space between.
std::optional<TMeasuredResonance> MeasuredOf(std::string_view key, std::string_view value) {
  const std::optional<int32_t> byte = ByteOfKey(key);
  const size_t space = value.find(' ');
  if (!byte || space == std::string_view::npos) return std::nullopt;
  const std::optional<int64_t> frequencyHz = WholeHertzOf(value.substr(0, space));
  const std::optional<int64_t> uncertaintyHz = WholeHertzOf(value.substr(space + 1));
  if (!frequencyHz || !uncertaintyHz) return std::nullopt;
  return TMeasuredResonance{*byte, static_cast<double>(*frequencyHz),
                            static_cast<double>(*uncertaintyHz)};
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
  settings.Measured = ReadEntries<TMeasuredResonance>(
      IniFile, MeasuredSection, settings.MeasuredInvalidEntries, {}, MeasuredOf);
  std::sort(
      settings.Measured.begin(), settings.Measured.end(),
      [](const TMeasuredResonance& a, const TMeasuredResonance& b) { return a.Byte < b.Byte; });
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

void StoreMeasuredResonance(TIniProfile& IniFile, TMeasuredResonance measured) {
  const bool valid = measured.Byte >= 0 && measured.Byte <= HighestControlByte &&
                     std::isfinite(measured.FrequencyHz) && measured.FrequencyHz >= 0.5 &&
                     measured.FrequencyHz < 9e18 && std::isfinite(measured.UncertaintyHz) &&
                     measured.UncertaintyHz > 0 && measured.UncertaintyHz < 9e18;
  if (!valid)
    throw Exception("Invalid measured resonance: byte " + std::to_string(measured.Byte) + ", " +
                    std::to_string(measured.FrequencyHz) + " Hz +- " +
                    std::to_string(measured.UncertaintyHz) + " Hz");
  // Whole hertz; an uncertainty finer than a hertz is kept as one.
  const int64_t uncertaintyHz = std::max<int64_t>(1, std::llround(measured.UncertaintyHz));
  IniFile.WriteString(MeasuredSection, std::to_string(measured.Byte),
                      KeyOf(std::llround(measured.FrequencyHz)) + " " + KeyOf(uncertaintyHz));
}

void RemoveMeasuredResonance(TIniProfile& IniFile, int32_t byte) {
  IniFile.DeleteKey(MeasuredSection, std::to_string(byte));
}

}  // namespace zetl
