// The loop as it really is, for the simulated receiver: its inductance, fixed capacitance and
// bank steps differ from what the program's calculation assumes, by amounts drawn from a seed.
// The same seed always gives the same loop and the same meter noise.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "antenna_parameters.h"

namespace zetl::sim {

// How far the real loop lies from the model.
struct LoopErrors {
  uint64_t Seed = 1;
  double InductanceErrorPct = 0;  // true L = model L * (1 + pct / 100)
  double FixedCapacitancePf = 0;  // stray capacitance beside the model's base capacitance
  double StepTolerancePct = 0;    // each step within +-pct of its nominal 4 * 2^k pF
  double StrayPf = 0;             // added by each relay that is switched in
};

class TrueLoop {
 public:
  // model: the parameter set as the start-up fill leaves it (the settings file's loop).
  // Raises std::invalid_argument when the model's diameters give no inductance or an error
  // leaves the loop without a positive inductance or capacitance.
  TrueLoop(const TAntennaParameters& model, const LoopErrors& errors);

  double ModelInductanceH() const { return ModelInductanceH_; }
  double ModelFixedCapacitanceF() const { return ModelFixedCapacitanceF_; }
  double InductanceH() const { return InductanceH_; }
  double FixedCapacitanceF() const { return FixedCapacitanceF_; }
  // Step k as switched in: its own capacitance and the relay's stray.
  const std::array<double, 8>& StepCapacitanceF() const { return StepCapacitanceF_; }

  double CapacitanceF(uint8_t controlByte) const;
  double ResonanceHz(uint8_t controlByte) const;
  // The byte whose true resonance lies nearest hz by ratio, the one the meter peaks at; the
  // smaller byte wins a tie.
  uint8_t BestByte(double hz) const;

  // The fraction of the band noise at hz that reaches the receiver with controlByte on the
  // line: 1 at resonance, falling by the loop's resonance curve (its Q from the model's loss
  // and radiation resistance at hz, with the true inductance). Raises std::invalid_argument
  // for a frequency the calculation cannot take.
  double NoiseTransfer(uint8_t controlByte, int64_t hz) const;

 private:
  TAntennaParameters Model_;
  double ModelInductanceH_ = 0;
  double ModelFixedCapacitanceF_ = 0;
  double InductanceH_ = 0;
  double FixedCapacitanceF_ = 0;
  std::array<double, 8> StepCapacitanceF_{};
};

// The receiver's S-meter on the true loop, in dB relative to S9 (S9 = 0, S0 = -54).
struct MeterOptions {
  double BandNoiseDb = -18;   // the band's noise with the loop at resonance (S6)
  double NoiseFloorDb = -48;  // the receiver's own noise (S1)
  double StepDb = 1;          // the meter's resolution: 0.5 fine ... 6 (whole S units)
  double AgcMs = 200;         // how long the reading takes to follow a change
  double ReadNoiseDb = 0.3;   // standard deviation of each reading's jitter
  // The band's noise swells and sinks by up to FadingDb either way over FadingPeriodMs.
  double FadingDb = 0;
  double FadingPeriodMs = 10000;
  // A carrier of CarrierDb (dB over S9 with the loop resonant) at CarrierHz, heard while it
  // lies within the receiver's passband; keyed on for CarrierOnMs (0: half) at the start of
  // every CarrierPeriodMs, or all the time with a period of 0. No carrier at 0 Hz. With
  // CarrierJitterMs each burst starts up to that much later, drawn for each period from the
  // seed: an operator keys at times of his own, not in step with anything.
  double CarrierHz = 0;
  double CarrierDb = 0;
  double CarrierPeriodMs = 0;
  double CarrierOnMs = 0;
  double CarrierJitterMs = 0;
};

// Half the receiver's passband: a carrier this near the dial frequency is heard.
inline constexpr double HalfPassbandHz = 1200;

class SMeter {
 public:
  // The meter starts settled on controlByte at hz.
  SMeter(const TrueLoop& loop, const MeterOptions& options, uint64_t seed, uint8_t controlByte,
         int64_t hz);

  // The byte on the line or the receive frequency changed at nowMs: the reading moves from
  // where it stands to the new level with the AGC's lag. A frequency the loop cannot be
  // modelled at raises std::invalid_argument and changes nothing.
  void Tune(uint8_t controlByte, int64_t hz, double nowMs);

  // The level the receiver settles at for a byte at hz, before the meter's jitter and steps,
  // without fading or carrier.
  double SettledDb(uint8_t controlByte, int64_t hz) const;
  // That level at nowMs, with the fading and the carrier of that moment.
  double SettledDbAt(uint8_t controlByte, int64_t hz, double nowMs) const;
  // Where the AGC stands at nowMs: exponentially from the old level to the new, with a time
  // constant of a fifth of the AGC time, so within 1 % of the way after AgcMs.
  double LevelDb(double nowMs) const;
  // One reading: the level with jitter, held to S0 .. S9 + 60 dB, on the meter's steps,
  // as the whole number of dB rigctld reports.
  int Read(double nowMs);

  uint8_t ControlByte() const { return ControlByte_; }
  int64_t FrequencyHz() const { return FrequencyHz_; }

 private:
  const TrueLoop& Loop_;
  MeterOptions Options_;
  // The carrier is keyed at nowMs.
  bool CarrierKeyed(double nowMs) const;

  std::mt19937_64 Noise_;
  uint64_t Seed_;
  uint8_t ControlByte_;
  int64_t FrequencyHz_;
  double FromDb_;
  double ToDb_;
  double SinceMs_ = 0;
};

}  // namespace zetl::sim
