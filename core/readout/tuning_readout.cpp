/*
 * Computes the tuning figures of a loop with a switched capacitor bank from one set of SI inputs.
 * TuningReadout first rejects bad input, then derives the figures, and last checks that none of
 * them has overflowed. The achieved resonance, the nearest byte and both ends of the range go
 * through BankResonanceHz, so they share one model of the bank. An empty optional stands for a
 * resonance that does not exist and passes through to the fields.
 */
#include "tuning_readout.h"

#include <cmath>
#include <numbers>
#include <string>

#include "errors.h"

namespace zetl {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double SpeedOfLight = 299792458;  // m/s

void Require(bool condition, const char* what) {
  if (!condition) throw EReadoutInput(std::string("Tuning readout: ") + what);
}

// The finiteness tests are needed beside the comparisons because infinity would pass "> 0". The
// fixed capacitance may be 0 or negative: bytes whose total is then not positive simply have no
// resonance.
void CheckInput(const TReadoutInput& in) {
  Require(std::isfinite(in.FrequencyHz) && in.FrequencyHz > 0,
          "the frequency must be a positive number");
  Require(std::isfinite(in.InductanceH) && in.InductanceH > 0,
          "the inductance must be a positive number");
  Require(std::isfinite(in.FixedCapacitanceF), "the fixed capacitance must be a number");
  Require(std::isfinite(in.LossResistanceOhm) && in.LossResistanceOhm >= 0,
          "the loss resistance must be a number, at least 0");
  Require(std::isfinite(in.LoopRadiusM) && in.LoopRadiusM >= 0,
          "the loop radius must be a number, at least 0");
  // The sum of both resistances is the divisor of Q and of the efficiency, so it must not be 0.
  Require(in.LossResistanceOhm > 0 || in.LoopRadiusM > 0,
          "a loop without loss and without radius has no resistance at all");
  Require(std::isfinite(in.PowerW) && in.PowerW >= 0, "the power must be a number, at least 0");
  Require(in.ControlByte >= 0 && in.ControlByte <= HighestControlByte,
          "the control byte must lie in 0..255");
  // Positive steps make byte 255 the largest capacitance and byte 0 the smallest, which the range
  // test relies on.
  if (in.StepsF)
    for (const double step : *in.StepsF)
      Require(std::isfinite(step) && step > 0, "each step must be a positive number");
}

// Rr = 320 pi^4 A^2 / lambda^4 for a small loop of area A.
double RadiationResistance(double frequencyHz, double loopRadiusM) {
  // A radius of 0.5 m gives 0.785 m2. At 7 MHz the wavelength is 42.8 m, the ratio 4.28e-4 and the
  // result about 0.0057 ohm.
  const double area = Pi * loopRadiusM * loopRadiusM;
  const double wavelength = SpeedOfLight / frequencyHz;
  const double areaOverWavelengthSquared = area / (wavelength * wavelength);
  return 320 * std::pow(Pi, 4) * areaOverWavelengthSquared * areaOverWavelengthSquared;
}

struct TNearest {
  int32_t Byte;
  double ResonanceHz;
};

// The smaller byte wins a tie: only a strictly nearer resonance replaces the one found.
std::optional<TNearest> NearestBankResonance(const TReadoutInput& in) {
  std::optional<TNearest> nearest;
  // The whole bank is tried because fitted steps need not be exact doublings: byte 8 may add less
  // than byte 7, so the resonance need not fall steadily with the byte.
  for (int32_t b = 0; b <= HighestControlByte; ++b) {
    const auto resonance = BankResonanceHz(in.InductanceH, in.FixedCapacitanceF, b, in.StepsF);
    if (!resonance) continue;
    if (!nearest ||
        std::fabs(*resonance - in.FrequencyHz) < std::fabs(nearest->ResonanceHz - in.FrequencyHz)) {
      nearest = TNearest{b, *resonance};
    }
  }
  return nearest;
}

// Resonance rises as the byte falls: byte 255 is the bottom of the range, byte 0 its top,
// and without a resonance at byte 0 nothing bounds it from above.
bool InRange(double frequencyHz, const TTuningReadout& r) {
  // Both ends count as inside. Without a resonance even at byte 255 the frequency is out of range.
  return r.LowestHz && frequencyHz >= *r.LowestHz && (!r.HighestHz || frequencyHz <= *r.HighestHz);
}

void RequireFiniteFigures(const TTuningReadout& r) {
  // Going through ReadoutFields covers a new figure as soon as it is listed there. Empty values
  // pass.
  for (const TReadoutField& field : ReadoutFields(r)) {
    if (field.Value && !std::isfinite(*field.Value)) throw EOverflow();
  }
}

}  // namespace

// SWR = (1 + |G|) / (1 - |G|) with |G| = |x| / sqrt(4 + x^2), written as ((|x| + s) / 2)^2
// (s = sqrt(4 + x^2)), which stays finite where 1 - |G| would round to 0.
double MismatchSwr(double q, double frequencyHz, double resonanceHz) {
  // At resonance x is 0 and the SWR 1. For x = 0.7071, s is 2.1213, half is 1.4142 and the SWR 2.
  const double x = std::fabs(q * (frequencyHz / resonanceHz - resonanceHz / frequencyHz));
  const double half = (x + std::sqrt(4 + x * x)) / 2;
  return half * half;
}

TReadoutInput ReadoutInputOf(const TAntennaParameters& p, double powerW) {
  // StepsF stays empty, so the bank counts BankStepF for each unit of the byte.
  TReadoutInput in;
  in.FrequencyHz = p.Frequency;
  in.InductanceH = p.Inductance;
  in.FixedCapacitanceF = p.ParasiticCapacitance * p.CapacitanceUnitFactor;
  in.LossResistanceOhm = p.WireResistance;
  in.LoopRadiusM = p.LoopDiameter * p.LoopUnitFactor / 2;
  in.ControlByte = p.ControlByte;
  in.PowerW = powerW;
  return in;
}

double BankCapacitanceF(int32_t controlByte, const std::optional<TBankSteps>& steps) {
  if (!steps) return controlByte * BankStepF;
  double capacitance = 0;
  // Byte 5 has bits 0 and 2 set and adds steps 0 and 2. The range of the byte is for the caller to
  // check.
  for (int32_t k = 0; k < BankStepCount; ++k)
    if ((controlByte >> k) & 1) capacitance += (*steps)[k];
  return capacitance;
}

std::optional<double> BankResonanceHz(double inductanceH, double fixedCapacitanceF,
                                      int32_t controlByte, const std::optional<TBankSteps>& steps) {
  if (controlByte < 0 || controlByte > HighestControlByte) return std::nullopt;
  const double capacitance = fixedCapacitanceF + BankCapacitanceF(controlByte, steps);
  const double product = inductanceH * capacitance;
  if (!(product > 0)) return std::nullopt;  // NaN too
  // With 2 uH, no fixed capacitance and byte 64 the bank gives 256 pF, which resonates at about
  // 7.034 MHz.
  const double resonance = 1 / (2 * Pi * std::sqrt(product));
  if (!std::isfinite(resonance)) return std::nullopt;
  return resonance;
}

TTuningReadout TuningReadout(const TReadoutInput& in) {
  // Must come first: the divisions below need a positive frequency and a resistance above 0.
  CheckInput(in);
  const double f = in.FrequencyHz;
  TTuningReadout r;
  r.FrequencyHz = f;
  r.ControlByte = in.ControlByte;
  r.PowerW = in.PowerW;

  // Reported even when it is not positive; the resonance is then empty.
  r.AchievedCapacitanceF = in.FixedCapacitanceF + BankCapacitanceF(in.ControlByte, in.StepsF);
  r.AchievedResonanceHz =
      BankResonanceHz(in.InductanceH, in.FixedCapacitanceF, in.ControlByte, in.StepsF);
  if (const auto nearest = NearestBankResonance(in)) {
    r.NearestByte = nearest->Byte;
    r.NearestResonanceHz = nearest->ResonanceHz;
  }

  const double reactance = 2 * Pi * f * in.InductanceH;
  r.RadiationResistanceOhm = RadiationResistance(f, in.LoopRadiusM);
  r.LossResistanceOhm = in.LossResistanceOhm;
  const double totalResistance = r.RadiationResistanceOhm + r.LossResistanceOhm;
  // With 2 uH at 7 MHz the reactance is 87.96 ohm. A total of 0.2057 ohm makes Q about 428, the
  // bandwidth 11.6 kHz and the voltage at 100 W about 1940 V.
  r.Q = reactance / totalResistance;
  // Half this width off resonance, x in MismatchSwr is close to 1 / sqrt(2), hence an SWR of 2 at
  // the edges.
  r.BandwidthHz = f / (std::numbers::sqrt2 * r.Q);
  r.Efficiency = r.RadiationResistanceOhm / totalResistance;
  r.CapacitorVoltageV = std::sqrt(in.PowerW * reactance * r.Q);

  // Without a resonance the offset and the SWR stay empty and WithinBandwidth stays false.
  if (r.AchievedResonanceHz) {
    r.OffsetHz = *r.AchievedResonanceHz - f;
    r.Swr = MismatchSwr(r.Q, f, *r.AchievedResonanceHz);
    r.WithinBandwidth = std::fabs(*r.OffsetHz) <= r.BandwidthHz / 2;
  }
  // Fitted steps are all positive, so bytes 255 and 0 stay the bank's ends.
  r.LowestHz = BankResonanceHz(in.InductanceH, in.FixedCapacitanceF, HighestControlByte, in.StepsF);
  r.HighestHz = BankResonanceHz(in.InductanceH, in.FixedCapacitanceF, 0, in.StepsF);
  // Reads LowestHz and HighestHz from r, so both must be set before this call.
  r.InBankRange = InRange(f, r);

  RequireFiniteFigures(r);
  return r;
}

std::array<TReadoutField, ReadoutFieldCount> ReadoutFields(const TTuningReadout& r) {
  // Widens the byte to a double so that it fits the common value type; an empty byte stays empty.
  const auto byteValue = [](std::optional<int32_t> byte) -> std::optional<double> {
    if (byte) return *byte;
    return std::nullopt;
  };
  return {{
      {"achieved_capacitance_f", r.AchievedCapacitanceF},
      {"achieved_resonance_hz", r.AchievedResonanceHz},
      {"offset_hz", r.OffsetHz},
      {"nearest_byte", byteValue(r.NearestByte)},
      {"nearest_resonance_hz", r.NearestResonanceHz},
      {"radiation_resistance_ohm", r.RadiationResistanceOhm},
      {"loss_resistance_ohm", r.LossResistanceOhm},
      {"q", r.Q},
      {"bandwidth_hz", r.BandwidthHz},
      {"swr", r.Swr},
      {"efficiency", r.Efficiency},
      {"capacitor_voltage_v", r.CapacitorVoltageV},
      {"lowest_hz", r.LowestHz},
      {"highest_hz", r.HighestHz},
  }};
}

}  // namespace zetl
