// How well the bank tunes the loop: the resonance the control byte gives, its offset from
// the wanted frequency, the loop's Q, bandwidth, SWR, efficiency and capacitor voltage.
// The split always rounds down, so the loop resonates above the wanted frequency, often
// by several bandwidths; these figures show by how much.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "antenna_parameters.h"

namespace zetl {

inline constexpr double BankStepF = 4e-12;  // what one unit of the control byte adds
inline constexpr int32_t HighestControlByte = 255;
inline constexpr double DefaultTransmitterPowerW = 100;
inline constexpr int32_t BankStepCount = 8;

// The capacitance each relay adds, bit k first, in farads.
using TBankSteps = std::array<double, BankStepCount>;

// What the bank adds at controlByte: byte x 4 pF without steps (the split's own arithmetic, so
// that the figures stay bit for bit), the sum of the set bits' steps with them.
double BankCapacitanceF(int32_t controlByte, const std::optional<TBankSteps>& steps);

// Everything the readout is computed from, in SI units. Explicit rather than the parameter
// set, so that a calibration can put its fitted inductance and fixed capacitance in.
struct TReadoutInput {
  double FrequencyHz = 0;        // the wanted frequency f
  double InductanceH = 0;        // L
  double FixedCapacitanceF = 0;  // beside the bank: the base capacitance (may be 0)
  double LossResistanceOhm = 0;  // R, the conductor's RF resistance at f
  double LoopRadiusM = 0;
  int32_t ControlByte = 0;  // the byte being sent, 0..255
  double PowerW = DefaultTransmitterPowerW;
  std::optional<TBankSteps> StepsF;  // a calibration's fitted steps; none: 4 x 2^k pF
};

// From an accepted calculation: its frequency, inductance, wire resistance, loop radius,
// base capacitance and ControlByte.
TReadoutInput ReadoutInputOf(const TAntennaParameters& p, double powerW = DefaultTransmitterPowerW);

struct TTuningReadout {
  double FrequencyHz = 0;  // the input's f, ControlByte and power, for the text
  int32_t ControlByte = 0;
  double PowerW = 0;

  double AchievedCapacitanceF = 0;            // fixed + the bank at the byte
  std::optional<double> AchievedResonanceHz;  // none when that capacitance is not positive
  std::optional<double> OffsetHz;             // resonance - f
  std::optional<int32_t> NearestByte;         // none when no byte gives a resonance
  std::optional<double> NearestResonanceHz;
  double RadiationResistanceOhm = 0;
  double LossResistanceOhm = 0;
  double Q = 0;
  double BandwidthHz = 0;           // 2:1 SWR bandwidth of the matched loop
  std::optional<double> Swr;        // at f, with the loop resonating at AchievedResonanceHz
  double Efficiency = 0;            // a fraction, 0..1
  double CapacitorVoltageV = 0;     // RMS at PowerW
  std::optional<double> LowestHz;   // byte 255; none when no byte gives a resonance
  std::optional<double> HighestHz;  // byte 0; none (no upper limit) without fixed capacitance
  bool InBankRange = false;         // LowestHz <= f <= HighestHz
  bool WithinBandwidth = false;     // |OffsetHz| <= BandwidthHz / 2
};

// f(b) = 1 / (2 pi sqrt(L C(b))) with C(b) = fixed + BankCapacitanceF(b). None when L C(b) is
// not positive, b lies outside 0..255 or the result is not finite.
std::optional<double> BankResonanceHz(double inductanceH, double fixedCapacitanceF,
                                      int32_t controlByte,
                                      const std::optional<TBankSteps>& steps = std::nullopt);

// The SWR at frequencyHz of a matched loop of quality q that resonates at resonanceHz.
double MismatchSwr(double q, double frequencyHz, double resonanceHz);

// Raises EReadoutInput when an input is not finite, f or L is not positive, R, the radius
// or the power is negative, R and the radius are both 0, or the byte lies outside 0..255;
// EOverflow when a figure does not fit a double.
TTuningReadout TuningReadout(const TReadoutInput& input);

// The figures under their machine-readable names, in a fixed order; absent ones are empty.
struct TReadoutField {
  std::string_view Name;
  std::optional<double> Value;
};
inline constexpr size_t ReadoutFieldCount = 14;
std::array<TReadoutField, ReadoutFieldCount> ReadoutFields(const TTuningReadout& readout);

}  // namespace zetl
