/*
 * Reads the calibration section into sorted points, an in-use flag and a list of what could not be
 * read, and writes single keys back. Both directions share one spelling of a frequency, which lets
 * a later store or removal meet the line an earlier store wrote. The load reports a bad entry and
 * goes on, while a store refuses a bad point by raising.
 */
#include "calibration_settings.h"

#include <algorithm>
#include <charconv>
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
  // "07030000" is refused because a store for that frequency writes "7030000" and would leave two
  // lines for one point. The same test refuses "0", so a frequency returned here is at least 1.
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

}  // namespace

TCalibrationSettings LoadCalibration(const TIniProfile& IniFile) {
  TCalibrationSettings settings;
  for (const std::string& key : IniFile.ReadSection(CalibrationSection)) {
    const std::string value = IniFile.ReadString(CalibrationSection, key, "");
    if (SameIniName(key, CalibrationInUseKey)) {
      const std::optional<int32_t> inUse = ParseIntegerText(value);
      // An empty optional equals neither 1 nor 0, so unreadable text leaves the flag off here and
      // is also reported by the next line.
      settings.InUse = inUse == 1;
      if (inUse != 0 && inUse != 1) settings.InvalidEntries.push_back(key);
      continue;
    }
    const std::optional<int64_t> frequencyHz = FrequencyOfKey(key);
    const std::optional<int32_t> byte = ByteOfValue(value);
    if (frequencyHz && byte) {
      settings.Points.push_back({*frequencyHz, *byte});
    } else {
      settings.InvalidEntries.push_back(key);
    }
  }
  for (std::string& line : IniFile.ReadIgnoredLines(CalibrationSection))
    settings.InvalidEntries.push_back(std::move(line));
  // The keys come in the section's order, not by frequency. Comparing numbers puts 7030000 before
  // 14000000, where comparing the key texts would reverse them.
  std::sort(settings.Points.begin(), settings.Points.end(),
            [](const TCalibrationPoint& a, const TCalibrationPoint& b) {
              return a.FrequencyHz < b.FrequencyHz;
            });
  return settings;
}

void StoreCalibrationPoint(TIniProfile& IniFile, TCalibrationPoint point) {
  // The same bounds the load applies, checked before the write, so that a stored point is not
  // reported as invalid at the next load.
  if (point.FrequencyHz <= 0 || point.Byte < 0 || point.Byte > HighestControlByte) {
    throw Exception("Invalid calibration point: " + KeyOf(point.FrequencyHz) + " Hz, byte " +
                    std::to_string(point.Byte));
  }
  IniFile.WriteString(CalibrationSection, KeyOf(point.FrequencyHz), IntToStr(point.Byte));
}

void RemoveCalibrationPoint(TIniProfile& IniFile, int64_t frequencyHz) {
  IniFile.DeleteKey(CalibrationSection, KeyOf(frequencyHz));
}

void SetCalibrationInUse(TIniProfile& IniFile, bool inUse) {
  IniFile.WriteString(CalibrationSection, CalibrationInUseKey, inUse ? "1" : "0");
}

}  // namespace zetl
