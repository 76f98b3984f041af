#include "true_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "error_text.h"
#include "errors.h"
#include "tuning.h"
#include "tuning_readout.h"

namespace zetl::sim {

namespace {

constexpr double Picofarad = 1e-12;
constexpr double S0Db = -54;
constexpr double MeterTopDb = 60;

// Uniform in [0, 1) from the generator's bits alone, so that a seed gives the same loop
// with any standard library.
double Uniform(std::mt19937_64& generator) {
  return static_cast<double>(generator() >> 11) * 0x1p-53;
}

double Gaussian(std::mt19937_64& generator) {
  const double u = 1 - Uniform(generator);  // (0, 1]: the logarithm stays finite
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * Uniform(generator));
}

double PowerOf(double db) { return std::pow(10.0, db / 10); }

// Uniform in [0, 1), the same for the same seed and slot: a draw that needs no state.
double Drawn(uint64_t seed, int64_t slot) {
  uint64_t z = seed + 0x9e37'79b9'7f4a'7c15ULL * static_cast<uint64_t>(slot + 1);
  z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebULL;
  return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
}

}  // namespace

TrueLoop::TrueLoop(const TAntennaParameters& model, const LoopErrors& errors) : Model_(model) {
  if (!HasInductance(model))
    throw std::invalid_argument(Text(NoInductanceOf(model), TLanguage::English));
  // The limits are the operator's choice of frequencies, not the loop's physics: the receiver
  // may listen anywhere.
  Model_.LowerFrequencyLimit = 1;
  Model_.UpperFrequencyLimit = std::numeric_limits<int32_t>::max();
  ModelInductanceH_ = LoopInductance(model);
  ModelFixedCapacitanceF_ = model.ParasiticCapacitance * model.CapacitanceUnitFactor;
  InductanceH_ = ModelInductanceH_ * (1 + errors.InductanceErrorPct / 100);
  FixedCapacitanceF_ = ModelFixedCapacitanceF_ + errors.FixedCapacitancePf * Picofarad;
  std::mt19937_64 generator(errors.Seed);
  for (int k = 0; k < 8; ++k) {
    const double deviation = (2 * Uniform(generator) - 1) * errors.StepTolerancePct / 100;
    StepCapacitanceF_[static_cast<size_t>(k)] =
        ((4 << k) * (1 + deviation) + errors.StrayPf) * Picofarad;
  }
  // Byte 0 may leave no capacitance at all (no resonance); every other byte must resonate.
  if (!(InductanceH_ > 0) || !(CapacitanceF(0) >= 0) || !(CapacitanceF(1) > 0))
    throw std::invalid_argument("the errors leave the loop without a positive L and C");
}

double TrueLoop::CapacitanceF(uint8_t controlByte) const {
  double capacitance = FixedCapacitanceF_;
  for (int k = 0; k < 8; ++k)
    if (BankStepSwitchedIn(controlByte, k))
      capacitance += StepCapacitanceF_[static_cast<size_t>(k)];
  return capacitance;
}

double TrueLoop::ResonanceHz(uint8_t controlByte) const {
  return 1 / (2 * std::numbers::pi * std::sqrt(InductanceH_ * CapacitanceF(controlByte)));
}

uint8_t TrueLoop::BestByte(double hz) const {
  // The resonance curve falls with |f/fr - fr/f|, so nearness is the ratio's: a resonance
  // above the frequency hears as much as one below it by the same ratio.
  const auto off = [&](int byte) {
    return std::fabs(std::log(ResonanceHz(static_cast<uint8_t>(byte)) / hz));
  };
  int best = 0;
  for (int b = 1; b <= HighestControlByte; ++b)
    if (off(b) < off(best)) best = b;
  return static_cast<uint8_t>(best);
}

double TrueLoop::NoiseTransfer(uint8_t controlByte, int64_t hz) const {
  TAntennaParameters at = Model_;
  try {
    if (CalculateHz(at, hz) == TCalculationOutcome::Accepted) {
      // The readout's SWR of a loop resonating at this byte's true resonance: the whole bank
      // stands in the fixed capacitance, so byte 0 of the readout is this byte.
      TReadoutInput input = ReadoutInputOf(at);
      input.InductanceH = InductanceH_;
      input.FixedCapacitanceF = CapacitanceF(controlByte);
      input.ControlByte = 0;
      const std::optional<double> swr = TuningReadout(input).Swr;
      if (!swr) return 0;                           // no capacitance: the loop resonates nowhere
      return 4 * *swr / ((1 + *swr) * (1 + *swr));  // 1 - |reflection|^2
    }
  } catch (const Exception&) {
  }
  throw std::invalid_argument("the loop cannot be modelled at " + std::to_string(hz) + " Hz");
}

SMeter::SMeter(const TrueLoop& loop, const MeterOptions& options, uint64_t seed,
               uint8_t controlByte, int64_t hz)
    : Loop_(loop),
      Options_(options),
      Noise_(seed ^ 0x9e37'79b9'7f4a'7c15ULL),
      Seed_(seed),
      ControlByte_(controlByte),
      FrequencyHz_(hz),
      FromDb_(SettledDb(controlByte, hz)),
      ToDb_(FromDb_) {}

double SMeter::SettledDb(uint8_t controlByte, int64_t hz) const {
  const double band = PowerOf(Options_.BandNoiseDb) * Loop_.NoiseTransfer(controlByte, hz);
  return 10 * std::log10(band + PowerOf(Options_.NoiseFloorDb));
}

double SMeter::SettledDbAt(uint8_t controlByte, int64_t hz, double nowMs) const {
  const double transfer = Loop_.NoiseTransfer(controlByte, hz);
  double bandDb = Options_.BandNoiseDb;
  if (Options_.FadingDb > 0 && Options_.FadingPeriodMs > 0)
    bandDb += Options_.FadingDb * std::sin(2 * std::numbers::pi * nowMs / Options_.FadingPeriodMs);
  double power = PowerOf(bandDb) * transfer + PowerOf(Options_.NoiseFloorDb);
  if (Options_.CarrierHz > 0 && CarrierKeyed(nowMs) &&
      std::fabs(Options_.CarrierHz - static_cast<double>(hz)) <= HalfPassbandHz)
    power += PowerOf(Options_.CarrierDb) * transfer;
  return 10 * std::log10(power);
}

bool SMeter::CarrierKeyed(double nowMs) const {
  const double period = Options_.CarrierPeriodMs;
  if (!(period > 0)) return true;
  const double onMs = Options_.CarrierOnMs > 0 ? Options_.CarrierOnMs : period / 2;
  const auto slot = static_cast<int64_t>(std::floor(nowMs / period));
  // This period's burst, or the last one's running on into it.
  for (const int64_t from : {slot, slot - 1}) {
    const double start =
        static_cast<double>(from) * period + Options_.CarrierJitterMs * Drawn(Seed_, from);
    if (nowMs >= start && nowMs < start + onMs) return true;
  }
  return false;
}

void SMeter::Tune(uint8_t controlByte, int64_t hz, double nowMs) {
  const double settled = SettledDbAt(controlByte, hz, nowMs);  // may refuse hz: nothing changes
  FromDb_ = LevelDb(nowMs);
  ToDb_ = settled;
  SinceMs_ = nowMs;
  ControlByte_ = controlByte;
  FrequencyHz_ = hz;
}

double SMeter::LevelDb(double nowMs) const {
  // The AGC's lag after the last switch, on the level of this moment.
  const double now = SettledDbAt(ControlByte_, FrequencyHz_, nowMs);
  if (!(Options_.AgcMs > 0)) return now;
  const double elapsed = std::max(0.0, nowMs - SinceMs_);
  return now + (FromDb_ - ToDb_) * std::exp(-5 * elapsed / Options_.AgcMs);
}

int SMeter::Read(double nowMs) {
  const double jitter = Options_.ReadNoiseDb > 0 ? Options_.ReadNoiseDb * Gaussian(Noise_) : 0;
  double reading = std::clamp(LevelDb(nowMs) + jitter, S0Db, MeterTopDb);
  if (Options_.StepDb > 0) reading = std::round(reading / Options_.StepDb) * Options_.StepDb;
  return static_cast<int>(std::lround(reading));
}

}  // namespace zetl::sim
