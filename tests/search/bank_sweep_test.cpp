#include "bank_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sweep_drive.h"
#include "tuning_readout.h"

namespace zetl {
namespace {

using testkit::DriveSweep;
using testkit::TSweepRig;
using testkit::TSweepRun;

constexpr double ModelL = 2.5e-6;
constexpr double ModelFixedF = 20e-12;
constexpr double Q = 400;
constexpr double FloorDb = -48;
constexpr int64_t RigHz = 7'100'000;
constexpr int32_t RigByte = 80;

std::optional<double> ModelResonance(int32_t byte) {
  return BankResonanceHz(ModelL, ModelFixedF, byte);
}

// The 2:1 SWR bandwidth of a loop whose noise falls as 1 / (1 + (2 Q df / f)^2).
double Bandwidth(double hz) { return hz / (2 * std::sqrt(2.0) * Q); }

TSweepPlanInput PlanInput(double fromHz = DefaultSweepFromHz, double toHz = DefaultSweepToHz) {
  return {ModelResonance, [](int32_t byte, double) { return 6 + BankToleranceSteps(byte); },
          Bandwidth,      ModelL,
          fromHz,         toHz};
}

// A real loop 3 % more inductive than the model, with 7 pF more fixed capacitance, each step
// off its nominal value by a few per cent and a pF of stray per relay: band noise 30 dB over
// the receiver's floor through its resonance curve, on a meter of whole dB that flickers a
// step either way and lags a change by its AGC.
struct TTrueLoop {
  double L = ModelL * 1.03;
  double FixedF = ModelFixedF + 7e-12;
  TBankSteps Steps{};
  double PeakDb = 30;
  double AgcTauMs = 40;
  // A carrier at CarrierHz while CarrierByte is on the line, this far over the floor.
  std::optional<double> CarrierHz;
  double CarrierDb = 40;

  TTrueLoop() {
    const double off[] = {0.04, -0.03, 0.02, -0.05, 0.01, 0.03, -0.02, 0.04};
    for (int32_t k = 0; k < BankStepCount; ++k)
      Steps[static_cast<size_t>(k)] = BankStepF * (1 << k) * (1 + off[k]) + 1e-12;
  }
  double ResonanceHz(int32_t byte) const { return *BankResonanceHz(L, FixedF, byte, Steps); }
  double SettledDb(int32_t byte, int64_t hz) const {
    const double detune =
        2 * Q * (ResonanceHz(byte) - static_cast<double>(hz)) / static_cast<double>(hz);
    double power = std::pow(10, (FloorDb + PeakDb) / 10) / (1 + detune * detune);
    if (CarrierHz && std::abs(static_cast<double>(hz) - *CarrierHz) < 1500)
      power += std::pow(10, (FloorDb + CarrierDb) / 10);
    return 10 * std::log10(std::pow(10, FloorDb / 10) + power);
  }
};

// The meter on a loop: it follows each change with the AGC's lag.
struct TMeter {
  explicit TMeter(const TTrueLoop& loop) : Loop(loop) {}
  const TTrueLoop& Loop;
  double From = FloorDb, To = FloorDb, Since = 0;
  int32_t Reads = 0;
  bool Answers = true;
  std::optional<int32_t> FailFromRead;

  double Level(double ms) const {
    return To + (From - To) * std::exp(-(ms - Since) / Loop.AgcTauMs);
  }
  TSweepRig Rig() {
    TSweepRig rig;
    rig.Tune = [this](int32_t byte, int64_t hz, double ms) {
      From = Level(ms);
      To = Loop.SettledDb(byte, hz);
      Since = ms;
    };
    rig.Read = [this](double ms) -> std::optional<double> {
      if (FailFromRead && Reads >= *FailFromRead) return std::nullopt;
      const double flicker = std::array{0.0, 0.6, -0.6}[static_cast<size_t>(Reads++ % 3)];
      return std::round(Level(ms) + flicker);
    };
    return rig;
  }
};

TBankSweepStart StartOf(const TSweepPlan& plan) {
  TBankSweepStart start;
  start.FrequencyHz = RigHz;
  start.LineByte = RigByte;
  start.InductanceH = ModelL;
  start.Targets = plan.Targets;
  start.SettleMs = 200;
  return start;
}

// The plan on the whole range, and on ranges too narrow for the largest step.
TEST(BankSweepPlan, PicksABaseByteAndItsNeighboursWhereTheRangeVariesEveryStep) {
  const TSweepPlan whole = PlanBankSweep(PlanInput());
  ASSERT_EQ(whole.Targets.size(), 9u);
  EXPECT_TRUE(whole.PinsEveryStep);
  EXPECT_TRUE(whole.UnvariedSteps.empty());
  const int32_t base = whole.Targets.front().Byte;
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(whole.Targets[k + 1].Byte, base ^ (1 << k));
  for (const TSweepTarget& target : whole.Targets) {
    EXPECT_GE(target.ExpectedHz, DefaultSweepFromHz);
    EXPECT_LE(target.ExpectedHz, DefaultSweepToHz);
    EXPECT_GE(target.SpanHz, TBankSweep::MinSpanBandwidths * target.BandwidthHz);
  }

  // Above 8 MHz no byte with the 256 or 512 pF step resonates: those cannot be pinned there.
  const TSweepPlan high = PlanBankSweep(PlanInput(8e6, 30e6));
  EXPECT_FALSE(high.PinsEveryStep);
  EXPECT_EQ(high.UnvariedSteps, (std::vector<int32_t>{6, 7}));
  for (const TSweepTarget& target : high.Targets) EXPECT_LT(target.Byte, 64);

  // A range where some single-bit neighbours of every base fall outside: other bytes of the
  // range stand in for them.
  const TSweepPlan narrow = PlanBankSweep(PlanInput(3.4e6, 5e6));
  EXPECT_TRUE(narrow.PinsEveryStep);
  std::vector<int32_t> bytes;
  for (const TSweepTarget& target : narrow.Targets) {
    bytes.push_back(target.Byte);
    EXPECT_GE(target.ExpectedHz, 3.4e6);
    EXPECT_LE(target.ExpectedHz, 5e6);
  }
  EXPECT_TRUE(BytesPinEveryStep(bytes));

  EXPECT_TRUE(PlanBankSweep(PlanInput(40e6, 50e6)).Targets.empty());
}

TEST(BankSweepPlan, BytesPinEveryStepWhenTheirBitsSpanTheUnknowns) {
  const struct {
    std::vector<int32_t> Bytes;
    bool Pins;
  } cases[] = {
      {{0x55, 0x54, 0x57, 0x51, 0x5d, 0x45, 0x75, 0x15, 0xd5}, true},
      {{0x55, 0x54, 0x57, 0x51, 0x5d, 0x45, 0x75, 0x15}, false},  // bit 7 never varies
      // Nine bytes, one the sum of others' differences: the constant and bit 0 stay tied.
      {{1, 3, 5, 9, 17, 33, 65, 129, 7}, false},
      {{0, 1, 2, 4, 8, 16, 32, 64, 128}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(BytesPinEveryStep(c.Bytes), c.Pins);
}

// On a loop off the model every planned byte is measured within a small fraction of the loop's
// bandwidth of its true resonance, its uncertainty honest; the frequency and the byte are back
// at the end; nothing moved while unread.
TEST(BankSweep, MeasuresEveryPlannedByteAndPutsTheRigBack) {
  const TTrueLoop loop;
  TMeter meter(loop);
  TBankSweep sweep(StartOf(PlanBankSweep(PlanInput())));
  const TSweepRun run = DriveSweep(sweep, meter.Rig());
  EXPECT_EQ(run.Outcome, TSweepOutcome::Pinned);
  EXPECT_EQ(run.Faults, std::vector<std::string>{});
  ASSERT_EQ(sweep.Measured().size(), 9u);
  for (const TMeasuredResonance& measured : sweep.Measured()) {
    const double truth = loop.ResonanceHz(measured.Byte);
    EXPECT_LT(std::abs(measured.FrequencyHz - truth), 0.15 * Bandwidth(truth)) << measured.Byte;
    EXPECT_LT(std::abs(measured.FrequencyHz - truth), 4 * measured.UncertaintyHz + 50)
        << measured.Byte;
    EXPECT_GT(measured.UncertaintyHz, 0);
  }
  EXPECT_TRUE(sweep.MeasuredPinEveryStep());
  EXPECT_EQ(run.RigHz, RigHz);
  EXPECT_EQ(run.Set.back(), RigHz);
  EXPECT_EQ(run.OnLine, RigByte);
  EXPECT_EQ(run.Written.back(), RigByte);
  EXPECT_EQ(sweep.Progress(), 1);
  for (const TSweepResult& result : sweep.Results()) {
    EXPECT_GT(result.HeightDb(), 10);
    EXPECT_GT(result.Reads, 20);
  }
}

// What a byte whose peak is not clear comes to, each named, and the end it gives.
TEST(BankSweep, SkipsAByteWhosePeakIsNotClearAndNamesWhy) {
  const TSweepPlan plan = PlanBankSweep(PlanInput());
  struct TCase {
    const char* Name;
    double PeakDb;
    bool Carrier;      // a station beside the first byte's expected resonance
    bool RefuseFirst;  // the rig refuses the first byte's sweep
    TSweepSkip FirstSkip;
  };
  const TCase cases[] = {
      {"quiet band", -10, false, false, TSweepSkip::QuietBand},
      {"a station in the passband", 30, true, false, TSweepSkip::SignalInPassband},
      {"the rig refuses the frequency", 30, false, true, TSweepSkip::FrequencyRefused},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTrueLoop loop;
    loop.PeakDb = c.PeakDb;
    const TSweepTarget& first = plan.Targets.front();
    // Louder than the loop's peak, on the coarse sweep's third step, before the peak.
    const double step = TBankSweep::CoarseStepBandwidths * first.BandwidthHz;
    if (c.Carrier)
      loop.CarrierHz = first.ExpectedHz - std::ceil(first.SpanHz / step) * step + 2 * step;
    TMeter meter(loop);
    TSweepRig rig = meter.Rig();
    if (c.RefuseFirst)
      rig.Takes = [&](int64_t hz) {
        return std::abs(static_cast<double>(hz) - first.ExpectedHz) > first.SpanHz * 3 ||
               hz == RigHz;
      };
    TBankSweep sweep(StartOf(plan));
    const TSweepRun run = DriveSweep(sweep, rig);
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    ASSERT_FALSE(sweep.Results().empty());
    EXPECT_EQ(sweep.Results().front().Skipped, c.FirstSkip);
    EXPECT_FALSE(sweep.Results().front().Measured);
    EXPECT_EQ(run.Outcome, TSweepOutcome::TooFewPeaks);
    EXPECT_EQ(run.RigHz, RigHz);
    EXPECT_EQ(run.OnLine, RigByte);
  }
}

// Each way the sweep stops before its end: what it leaves on the rig and the line. Nothing
// moves while PTT is on, and the frequency goes back before the byte.
TEST(BankSweep, StopsEachWayAndPutsBackWhatItCan) {
  const TSweepPlan plan = PlanBankSweep(PlanInput());
  struct TCase {
    const char* Name;
    std::optional<std::pair<double, double>> Keyed;  // from, to ms
    TPtt Receive;
    std::optional<int32_t> LoseAtSet, StopAtSet, FailAtPut, NoMeterFromRead;
    TSweepOutcome Outcome;
    bool FrequencyBack, ByteBack;
  };
  const TCase cases[] = {
      {"keyed mid-sweep",
       std::pair{3000.0, 4500.0},
       TPtt::Off,
       {},
       {},
       {},
       {},
       TSweepOutcome::Keyed,
       true,
       true},
      {"keyed for good",
       std::pair{3000.0, 1e9},
       TPtt::Off,
       {},
       {},
       {},
       {},
       TSweepOutcome::KeyedTooLong,
       false,
       false},
      {"PTT unreadable", {}, TPtt::Unsupported, {}, {}, {}, {}, TSweepOutcome::NoPtt, true, true},
      {"rig lost", {}, TPtt::Off, 30, {}, {}, {}, TSweepOutcome::RigLost, false, false},
      {"stopped", {}, TPtt::Off, {}, 30, {}, {}, TSweepOutcome::Stopped, true, true},
      {"port fails", {}, TPtt::Off, {}, {}, 1, {}, TSweepOutcome::PortFailed, true, false},
      {"meter goes", {}, TPtt::Off, {}, {}, {}, 20, TSweepOutcome::NoSMeter, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTrueLoop loop;
    TMeter meter(loop);
    meter.FailFromRead = c.NoMeterFromRead;
    TSweepRig rig = meter.Rig();
    rig.Ptt = [&](double ms) {
      if (c.Keyed && ms >= c.Keyed->first && ms < c.Keyed->second) return TPtt::On;
      return c.Receive;
    };
    rig.LoseAtSet = c.LoseAtSet;
    rig.StopAtSet = c.StopAtSet;
    rig.FailAtPut = c.FailAtPut;
    TBankSweep sweep(StartOf(plan));
    const TSweepRun run = DriveSweep(sweep, rig);
    EXPECT_EQ(run.Outcome, c.Outcome);
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    EXPECT_EQ(run.RigHz == RigHz, c.FrequencyBack);
    EXPECT_EQ(run.OnLine == RigByte, c.ByteBack);
    EXPECT_EQ(sweep.FrequencyRestored(), c.FrequencyBack);
    if (c.Receive != TPtt::Off) {
      EXPECT_TRUE(run.Written.empty() && run.Set.empty());
    }
    // The rig went mid-set: the frequency asked for is the VFO's whereabouts.
    if (c.Outcome == TSweepOutcome::RigLost) {
      EXPECT_NE(sweep.LastSetHz(), std::optional<int64_t>(RigHz));
    }
  }
}

}  // namespace
}  // namespace zetl
namespace zetl {
namespace {

// A loop further off than the knowledge's play: the coarse sweep goes on past its end toward the
// rising noise and finds the peak there; further still, the byte is skipped at the sweep's end.
// A stop while a sweep's set is under way, then a poll's PTT reading before that set's reply:
// the set back is asked while the old set is unanswered, and only its own reply says the
// frequency is back.
TEST(BankSweep, AStopMidSetWaitsForTheSetBacksOwnReply) {
  const TSweepPlan plan = PlanBankSweep(PlanInput());
  TBankSweep sweep(StartOf(plan));
  using TClock = TBankSweep::TClock;
  TClock::time_point now{};
  TSweepAction action = sweep.Begin(now);
  // Through the checks before anything moves, the first byte and its settle, to its first set.
  for (int guard = 0; guard < 100 && action.Step != TSweepStep::SetFrequency; ++guard) {
    now += std::chrono::milliseconds(10);
    switch (action.Step) {
      case TSweepStep::ReadPtt:
        action = sweep.PttRead(TPtt::Off, now);
        break;
      case TSweepStep::ReadStrength:
        action = sweep.StrengthRead(FloorDb, now);
        break;
      case TSweepStep::PutByte:
        action = sweep.BytePut(true, now);
        break;
      case TSweepStep::Wait:
        now = action.Until;
        action = sweep.Waited(now);
        break;
      default:
        FAIL() << "unexpected step";
    }
  }
  ASSERT_EQ(action.Step, TSweepStep::SetFrequency);
  ASSERT_FALSE(action.Restoring);
  EXPECT_EQ(sweep.Stop(now).Step, TSweepStep::ReadPtt);
  const TSweepAction back = sweep.PttRead(TPtt::Off, now);  // a poll's reading
  ASSERT_EQ(back.Step, TSweepStep::SetFrequency);
  EXPECT_TRUE(back.Restoring);
  EXPECT_EQ(back.FrequencyHz, RigHz);
  EXPECT_EQ(sweep.FrequencySet(true, now).Step, TSweepStep::None);  // the sweep's old set
  EXPECT_FALSE(sweep.Finished());
  EXPECT_FALSE(sweep.FrequencyRestored());
  const TSweepAction next = sweep.FrequencySet(true, now);  // the set back
  EXPECT_TRUE(sweep.FrequencyRestored());
  EXPECT_NE(next.Step, TSweepStep::None);
}

TEST(BankSweep, FollowsAPeakBeyondTheSpanAFewSpansFar) {
  TSweepPlanInput narrow = PlanInput();
  narrow.SpanStepsAt = [](int32_t, double) { return 0; };  // the least span: 6 bandwidths
  const TSweepPlan plan = PlanBankSweep(narrow);
  const TSweepTarget& base = plan.Targets.front();
  // The model's loop but for its inductance, which puts the base byte's resonance that many
  // spans below where it is expected.
  for (const auto& [spans, found] : {std::pair{1.5, true}, std::pair{4.5, false}}) {
    SCOPED_TRACE(spans);
    TTrueLoop loop;
    loop.FixedF = ModelFixedF;
    loop.Steps = NominalSteps();
    loop.L = ModelL * std::pow(base.ExpectedHz / (base.ExpectedHz - spans * base.SpanHz), 2);
    TMeter meter(loop);
    TBankSweep sweep(StartOf(plan));
    const TSweepRun run = DriveSweep(sweep, meter.Rig());
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    const TSweepResult& first = sweep.Results().front();
    const double truth = loop.ResonanceHz(first.Target.Byte);
    EXPECT_GT(first.Target.ExpectedHz - truth, first.Target.SpanHz);
    EXPECT_EQ(first.Measured.has_value(), found);
    EXPECT_LT(first.Measured ? std::abs(first.Measured->FrequencyHz - truth) : 0, 500);
    EXPECT_EQ(first.Skipped == TSweepSkip::PeakAtEdge, !found);
    EXPECT_EQ(run.RigHz, RigHz);
  }
}

}  // namespace
}  // namespace zetl
