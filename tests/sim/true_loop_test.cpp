// The simulated receiver's loop and S-meter, against the program's own calculation.
#include "true_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

#include "file_fixtures.h"
#include "loop_settings.h"
#include "tuning.h"
#include "tuning_readout.h"

namespace {

using namespace zetl;
using namespace zetl::sim;

constexpr double Pf = 1e-12;
// Within the default loop's bank: 60, 40 and 20 m.
constexpr double Bands[] = {5'360'000, 7'100'000, 14'200'000};

TAntennaParameters DefaultLoop() { return LoopFromSettings(""); }

// A loop several steps off the model on every band.
LoopErrors OffModel(uint64_t seed) { return {seed, 3, 7, 3, 0.5}; }

MeterOptions Exact() {
  MeterOptions options;
  options.ReadNoiseDb = 0;
  return options;
}

// The program's readout for a loop of its own model that resonates at the given
// capacitance: byte 0 of the readout carries all of it.
TTuningReadout ReadoutAt(const TrueLoop& loop, uint8_t byte, double hz) {
  // CalculateHz comes first because the readout input is taken from the calculated parameters.
  // CapacitanceF(byte) already holds the steps that byte switches in, so a control byte other than
  // 0 would count capacitors twice.
  TAntennaParameters p = DefaultLoop();
  EXPECT_EQ(CalculateHz(p, static_cast<int64_t>(hz)), TCalculationOutcome::Accepted);
  TReadoutInput input = ReadoutInputOf(p);
  input.InductanceH = loop.InductanceH();
  input.FixedCapacitanceF = loop.CapacitanceF(byte);
  input.ControlByte = 0;
  return TuningReadout(input);
}

TEST(TrueLoop, OneSeedGivesOneLoopWithEachStepWithinItsTolerance) {
  const TrueLoop loop(DefaultLoop(), OffModel(5));
  EXPECT_EQ(loop.StepCapacitanceF(), TrueLoop(DefaultLoop(), OffModel(5)).StepCapacitanceF());
  EXPECT_NE(loop.StepCapacitanceF(), TrueLoop(DefaultLoop(), OffModel(6)).StepCapacitanceF());
  for (int k = 0; k < 8; ++k) {
    // The steps double from 4 pF at k = 0 to 512 pF at k = 7. The 0.5 pF that OffModel adds to
    // each step is taken off first; step 3 may then lie 0.96 pF either side of 32 pF. The 1e-18
    // allows for rounding.
    const double nominal = (4 << k) * Pf;
    EXPECT_NEAR(loop.StepCapacitanceF()[static_cast<size_t>(k)] - 0.5 * Pf, nominal,
                nominal * 0.03 + 1e-18)
        << "step " << k;
  }
  TAntennaParameters model = DefaultLoop();
  ASSERT_EQ(CalculateHz(model, 7'000'000), TCalculationOutcome::Accepted);
  EXPECT_DOUBLE_EQ(loop.ModelInductanceH(), model.Inductance);
  EXPECT_DOUBLE_EQ(loop.InductanceH(), model.Inductance * 1.03);
  EXPECT_DOUBLE_EQ(loop.FixedCapacitanceF(), 7 * Pf);
}

TEST(TrueLoop, WithoutErrorsTheBestByteIsTheProgramsNearestStep) {
  const TrueLoop exact(DefaultLoop(), {});
  for (const double hz : Bands) {
    TAntennaParameters p = DefaultLoop();
    ASSERT_EQ(CalculateHz(p, static_cast<int64_t>(hz)), TCalculationOutcome::Accepted);
    EXPECT_EQ(exact.BestByte(hz), *TuningReadout(ReadoutInputOf(p)).NearestByte) << hz;
  }
}

TEST(TrueLoop, TheBestByteIsTheNearestTrueResonanceAndOn40mStepsFromTheModels) {
  const TrueLoop loop(DefaultLoop(), OffModel(11));
  for (const double hz : Bands) {
    const uint8_t best = loop.BestByte(hz);
    // The larger of the ratio and its inverse is at least 1 and treats both sides alike: half and
    // double the frequency both give 2.
    const auto ratio = [&](int b) {
      const double r = loop.ResonanceHz(static_cast<uint8_t>(b)) / hz;
      return std::max(r, 1 / r);
    };
    // An int counter, since a uint8_t would wrap from 255 to 0 and the loop would not end.
    // Equality must pass because best itself is among the bytes.
    for (int b = 0; b <= 255; ++b) EXPECT_GE(ratio(b), ratio(best)) << hz << " " << b;
  }
  TAntennaParameters p = DefaultLoop();
  ASSERT_EQ(CalculateHz(p, 7'100'000), TCalculationOutcome::Accepted);
  // p.ControlByte is the model's choice; a gap of two or more shows that OffModel's errors really
  // move the best byte.
  EXPECT_GE(std::abs(p.ControlByte - loop.BestByte(7'100'000)), 2) << "the model should miss";
}

TEST(TrueLoop, ErrorsThatLeaveNoLoopAreRefused) {
  TAntennaParameters noInductance = DefaultLoop();
  noInductance.LoopDiameter = 0;
  EXPECT_THROW(TrueLoop(noInductance, {}), std::invalid_argument);
  // Minus 10 pF fixed, with nothing extra per step, leaves byte 0 with a negative capacitance and
  // so no resonance.
  EXPECT_THROW(TrueLoop(DefaultLoop(), {1, 0, -10, 0, 0}), std::invalid_argument);
}

TEST(SMeter, TheNoiseFollowsTheLoopsResonanceCurve) {
  const TrueLoop loop(DefaultLoop(), OffModel(3));
  const uint8_t byte = loop.BestByte(7'000'000);
  const double resonance = loop.ResonanceHz(byte);
  const TTuningReadout readout = ReadoutAt(loop, byte, resonance);
  EXPECT_NEAR(readout.BandwidthHz, 6000, 1000);  // the default loop on 40 m
  const auto at = [&](double hz) { return loop.NoiseTransfer(byte, std::llround(hz)); };
  EXPECT_NEAR(at(resonance), 1, 1e-3);
  // At the 2:1 SWR band edges a ninth of the noise is reflected.
  EXPECT_NEAR(at(resonance + readout.BandwidthHz / 2), 8.0 / 9, 0.01);
  // Both edges follow 4 / (4 + x^2) with x = sqrt(2) times the offset in bandwidths: half a
  // bandwidth gives x^2 = 0.5 and 4 / 4.5 = 8 / 9.
  EXPECT_NEAR(at(resonance - readout.BandwidthHz / 2), 8.0 / 9, 0.01);
  // Ten bandwidths off: x = 20 / sqrt(2), 4 / (4 + x^2) of the noise.
  EXPECT_NEAR(at(resonance + 10 * readout.BandwidthHz), 4.0 / 204, 0.002);

  const SMeter meter(loop, Exact(), 1, byte, std::llround(resonance));
  // At resonance the noise passes whole, and the two levels add as powers, not as decibels: -18 dB
  // and -48 dB make about -17.996 dB.
  EXPECT_NEAR(meter.SettledDb(byte, std::llround(resonance)),
              10 * std::log10(std::pow(10, -1.8) + std::pow(10, -4.8)), 0.01);
}

TEST(SMeter, TheReadingPeaksAtTheBestByteAndFallsAwayFromIt) {
  const TrueLoop loop(DefaultLoop(), OffModel(7));
  for (const double hz : Bands) {
    const auto rig = static_cast<int64_t>(hz);
    const uint8_t best = loop.BestByte(hz);
    const SMeter meter(loop, Exact(), 1, best, rig);
    struct Probe {
      double Detuning;
      double Db;
    };
    // Each side is judged by itself, as the reading falls steadily with distance only along one
    // side of the curve. The sort is needed because each step has its own error, so byte order
    // need not be the order of the resonances.
    std::vector<Probe> above, below;  // resonances above and below the frequency
    for (int b = best - 5; b <= best + 5; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      const double db = meter.SettledDb(byte, rig);
      if (byte != best) {
        EXPECT_LT(db, meter.SettledDb(best, rig)) << hz << " " << b;
      }
      const double detuning = loop.ResonanceHz(byte) - hz;
      (detuning > 0 ? above : below).push_back({std::fabs(detuning), db});
    }
    for (auto* side : {&above, &below}) {
      std::sort(side->begin(), side->end(),
                [](const Probe& a, const Probe& b) { return a.Detuning < b.Detuning; });
      for (size_t i = 1; i < side->size(); ++i) EXPECT_LT((*side)[i].Db, (*side)[i - 1].Db) << hz;
    }
  }
}

TEST(SMeter, ReadingsFallOnTheMetersStepsAndHoldAtS0) {
  const TrueLoop loop(DefaultLoop(), OffModel(2));
  for (const double step : {1.4, 4.0, 6.0}) {
    MeterOptions options;
    options.StepDb = step;
    options.ReadNoiseDb = 3;
    SMeter meter(loop, options, 9, loop.BestByte(7e6), 7'000'000);
    for (int i = 0; i < 50; ++i) {
      const int reading = meter.Read(0);
      // A reading is a multiple of the step rounded to a whole decibel. With a step of 1.4, 3
      // passes (two steps are 2.8, rounded to 3) but 2 does not (one step is 1.4, rounded to 1).
      EXPECT_EQ(reading, std::lround(std::round(reading / step) * step)) << step;
    }
  }
  MeterOptions quiet;
  quiet.BandNoiseDb = -80;
  quiet.NoiseFloorDb = -70;
  SMeter deaf(loop, quiet, 1, 0, 7'000'000);
  // Both noises together reach at most about -69.6 dB, well under the -54 at which the scale ends.
  EXPECT_EQ(deaf.Read(0), -54);
}

TEST(SMeter, TheReadingLagsASwitchByTheAgc) {
  const TrueLoop loop(DefaultLoop(), OffModel(4));
  MeterOptions options = Exact();
  options.AgcMs = 500;
  const uint8_t best = loop.BestByte(7e6);
  SMeter meter(loop, options, 1, best, 7'000'000);
  const double peak = meter.SettledDb(best, 7'000'000);
  const double off = meter.SettledDb(static_cast<uint8_t>(best + 3), 7'000'000);
  meter.Tune(static_cast<uint8_t>(best + 3), 7'000'000, 1000);
  EXPECT_DOUBLE_EQ(meter.LevelDb(1000), peak);
  EXPECT_NEAR(meter.Read(1005), peak, 1) << "too soon shows the byte before";
  // The gap closes with a time constant of a fifth of AgcMs: 100 ms after the switch exp(-1) of it
  // is left, after 500 ms exp(-5), about 0.7 percent, which is within the next check's one
  // percent.
  EXPECT_NEAR(meter.LevelDb(1100), off + (peak - off) * std::exp(-1), 1e-9);
  EXPECT_LT(std::fabs(meter.LevelDb(1500) - off), 0.01 * std::fabs(peak - off));
  // A switch within the lag starts from where the reading stands.
  const double midway = meter.LevelDb(1100);
  meter.Tune(best, 7'000'000, 1100);
  EXPECT_DOUBLE_EQ(meter.LevelDb(1100), midway);
  EXPECT_NEAR(meter.Read(3000), peak, 1);
}

// The band's noise fades by its depth over its period; a carrier adds to the noise while it is
// keyed and within the passband, through the same curve.
TEST(SMeter, FadingAndACarrierInThePassband) {
  const TrueLoop loop(DefaultLoop(), OffModel(5));
  const uint8_t best = loop.BestByte(7e6);
  MeterOptions quiet = Exact();
  // Near enough to the receiver's own noise for that noise to soften the fading. If the loop
  // passes the band noise whole, +3 dB raises the total by about 2.9 dB and -3 dB lowers it by
  // about 2.75 dB.
  quiet.BandNoiseDb = quiet.NoiseFloorDb + 12;
  const SMeter plain(loop, quiet, 1, best, 7'000'000);
  const double level = plain.SettledDb(best, 7'000'000);
  EXPECT_DOUBLE_EQ(plain.SettledDbAt(best, 7'000'000, 1234), level);

  MeterOptions fading = quiet;
  fading.FadingDb = 3;
  fading.FadingPeriodMs = 4000;
  const SMeter faded(loop, fading, 1, best, 7'000'000);
  const double swell = faded.SettledDbAt(best, 7'000'000, 1000);  // a quarter period: +3 dB
  const double sink = faded.SettledDbAt(best, 7'000'000, 3000);
  EXPECT_GT(swell, level + 2);
  EXPECT_LT(sink, level - 1.5);  // the receiver's own noise holds the fall back

  MeterOptions carrier = quiet;
  carrier.CarrierHz = 7'000'400;
  carrier.CarrierDb = quiet.BandNoiseDb + 8;
  carrier.CarrierPeriodMs = 1000;
  carrier.CarrierOnMs = 100;
  const SMeter keyed(loop, carrier, 1, best, 7'000'000);
  // A carrier 8 dB over the band noise would lift the total by about 8.4 dB with nothing lost in
  // the loop, so asking for more than 6 leaves room for the curve.
  EXPECT_GT(keyed.SettledDbAt(best, 7'000'000, 50), level + 6);      // keyed
  EXPECT_DOUBLE_EQ(keyed.SettledDbAt(best, 7'000'000, 500), level);  // between its bursts
  const SMeter away(loop, carrier, 1, best, 7'010'000);
  EXPECT_DOUBLE_EQ(away.SettledDbAt(best, 7'010'000, 50), away.SettledDb(best, 7'010'000));

  // Keyed at times of its own: one burst a period, each starting somewhere else, the same
  // ones for the same seed.
  carrier.CarrierJitterMs = 900;
  // Up to 900 ms of delay plus the 100 ms burst just fills the 1000 ms period, so no burst runs
  // into the next period.
  const SMeter late(loop, carrier, 1, best, 7'000'000), same(loop, carrier, 1, best, 7'000'000);
  std::set<int> starts;
  int keyedMs = 0;
  for (int ms = 0; ms < 20000; ++ms) {
    const bool on = late.SettledDbAt(best, 7'000'000, ms) > level + 6;
    EXPECT_EQ(on, same.SettledDbAt(best, 7'000'000, ms) > level + 6);
    // A burst starts at a millisecond that is keyed when the one before is not; the remainder is
    // its delay within the period.
    if (on && !(late.SettledDbAt(best, 7'000'000, ms - 1) > level + 6)) starts.insert(ms % 1000);
    keyedMs += on;
  }
  // Twenty periods with a 100 ms burst in each make 2000. A few of the twenty delays may coincide
  // by chance, hence only more than 15 different starts.
  EXPECT_EQ(keyedMs, 2000);
  EXPECT_GT(starts.size(), 15u);
}

TEST(SMeter, OneSeedGivesOneJitter) {
  const TrueLoop loop(DefaultLoop(), OffModel(1));
  MeterOptions options;
  options.ReadNoiseDb = 2;
  SMeter a(loop, options, 42, 10, 7'000'000), b(loop, options, 42, 10, 7'000'000);
  std::vector<int> readingsA, readingsB;
  // The reads alternate, so the two series can match only if each meter draws from a jitter
  // sequence of its own.
  for (int i = 0; i < 20; ++i) readingsA.push_back(a.Read(0)), readingsB.push_back(b.Read(0));
  EXPECT_EQ(readingsA, readingsB);
  EXPECT_GT(*std::max_element(readingsA.begin(), readingsA.end()),
            *std::min_element(readingsA.begin(), readingsA.end()));
}

TEST(LoopSettings, TheModelComesFromTheSettingsFileOrRefusesIt) {
  zetl::testing::TempDirectory directory;
  const std::string settings = directory.File("big.ini");
  zetl::testing::WriteBytes(settings, "[Antena]\nPrumer smycky=100\n");
  const TAntennaParameters big = LoopFromSettings(settings);
  EXPECT_EQ(big.LoopDiameter, 100);
  EXPECT_GT(TrueLoop(big, {}).ModelInductanceH(), TrueLoop(DefaultLoop(), {}).ModelInductanceH());
  for (const std::string& unusable : {directory.File("missing.ini"), directory.Path()}) {
    // EXPECT_THROW would not show the message, and the refused path must be named in it.
    try {
      LoopFromSettings(unusable);
      ADD_FAILURE() << unusable;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(unusable), std::string::npos) << error.what();
    }
  }
}

}  // namespace
