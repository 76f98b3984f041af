// The [Kalibrace] section of 10,000 points from 4.2 to 30 MHz that the calibration benchmarks
// load: the bytes a 47 cm loop 3 % above the model's inductance and 4 % above its capacitance
// needs, and with someOff a tenth of them two or three steps off.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

inline constexpr double BenchModelInductanceH = 1.505e-6;  // the 47 cm loop of the defaults
inline constexpr int32_t BenchPointCount = 10'000;

inline std::string CalibrationPointsText(bool someOff, bool inUse) {
  std::string text = "[Kalibrace]\r\nPouzit=" + std::string(inUse ? "1" : "0") + "\r\n";
  for (int32_t i = 0; i < BenchPointCount; ++i) {
    const double f = std::round(4.2e6 * std::pow(30e6 / 4.2e6, i / (BenchPointCount - 1.0)));
    const double need =
        1 / (4 * std::numbers::pi * std::numbers::pi * f * f * BenchModelInductanceH * 1.03) /
        1.04e-12;
    int32_t byte = static_cast<int32_t>(std::lround(need / 4));
    if (someOff && i % 10 == 0) byte += i % 20 == 0 ? 2 : -3;
    byte = std::min(255, std::max(0, byte));
    text += std::to_string(static_cast<int64_t>(f)) + "=" + std::to_string(byte) + "\r\n";
  }
  return text;
}
