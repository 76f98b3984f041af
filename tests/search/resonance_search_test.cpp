#include "resonance_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tuning_readout.h"

namespace zetl {
namespace {

using namespace std::chrono_literals;
using TClock = TResonanceSearch::TClock;

// The level at the receiver with byte (none: whatever was on the line before) at ms.
using TLevel = std::function<double(std::optional<int32_t> byte, int64_t ms)>;

constexpr double FloorDb = -40;  // the receiver's own noise, dB over S9
constexpr double ModelL = 2.5e-6;
constexpr double ModelFixedF = 20e-12;

std::optional<double> ModelResonance(int32_t byte) {
  return BankResonanceHz(ModelL, ModelFixedF, byte);
}

// A real loop 3 % more inductive than the model, with 7 pF more fixed capacitance: band noise
// peakDb over the receiver's floor through its resonance curve of quality q.
struct TTrueLoop {
  double L = ModelL * 1.03;
  double FixedF = ModelFixedF + 7e-12;
  double Q = 1000;
  double PeakDb = 20;

  double ResonanceHz(int32_t byte) const { return *BankResonanceHz(L, FixedF, byte); }
  TLevel At(double hz) const {
    return [loop = *this, hz](std::optional<int32_t> byte, int64_t) {
      if (!byte) return FloorDb;
      const double detune = 2 * loop.Q * (loop.ResonanceHz(*byte) - hz) / hz;
      const double band = std::pow(10, (FloorDb + loop.PeakDb) / 10) / (1 + detune * detune);
      return 10 * std::log10(std::pow(10, FloorDb / 10) + band);
    };
  }
  // The byte whose resonance lies nearest hz.
  int32_t BestByte(double hz) const {
    int32_t best = 0;
    for (int32_t b = 1; b <= HighestControlByte; ++b)
      if (std::abs(ResonanceHz(b) - hz) < std::abs(ResonanceHz(best) - hz)) best = b;
    return best;
  }
};

int32_t ModelByte(double hz) {
  int32_t best = 0;
  for (int32_t b = 1; b <= HighestControlByte; ++b)
    if (std::abs(*ModelResonance(b) - hz) < std::abs(*ModelResonance(best) - hz)) best = b;
  return best;
}

// Levels by byte, the floor elsewhere: plateaus and flat noise as a meter would show them.
TLevel Table(std::map<int32_t, double> levels) {
  return [levels](std::optional<int32_t> byte, int64_t) {
    const auto found = byte ? levels.find(*byte) : levels.end();
    return found == levels.end() ? FloorDb : found->second;
  };
}

// The rig and the bank around the machine: the S-meter flickering a step either way on every
// second and third read, quantised to its step and lagging a switch by the AGC's time, PTT keyed in
// intervals, and the link's own PTT polls during every wait. It records each byte written and any
// write that broke the interlock.
struct TRig {
  explicit TRig(TLevel level, double meterStepDb = 1)
      : Level(std::move(level)), MeterStepDb(meterStepDb) {}

  TLevel Level;
  double MeterStepDb = 1;
  int64_t AgcMs = 250;
  TPtt Receive = TPtt::Off;  // what t answers while not keyed
  bool SMeter = true;
  std::optional<int64_t> KeyedFromMs;  // PTT on from here, for KeyedForMs
  std::optional<int32_t> KeyAfterPut;  // or from the write of this put (0: the first)
  bool KeyAfterReread = false;         // or from the first write of a byte probed before
  int64_t KeyedForMs = 0;
  std::optional<int32_t> LoseAtPut;  // the rig goes away instead of this put
  std::optional<int32_t> FailAtPut;  // this put does not leave
  std::optional<int32_t> StopAtPut;  // the operator stops instead of this put
  // Each wait ends this fraction of its length early, at least 1 ms late: a coarse timer
  // may fire up to 5 % early.
  double EarlyWake = 0;
};

struct TRun {
  std::optional<TSearchOutcome> Outcome;
  std::vector<int32_t> Written;
  std::vector<int64_t> WrittenMs;
  std::optional<int32_t> OnLine;
  std::vector<std::string> Faults;
  std::vector<TSearchProbe> Probes;
  std::optional<TSearchProbe> Peak;
  int64_t Ms = 0;
};

TRun Drive(const TRig& rig, TSearchStart start) {
  const int64_t settleMs = start.Settings.SettleMs;
  TResonanceSearch search(std::move(start));
  TRun run;
  std::optional<int32_t> before;
  int64_t putMs = 0;
  int32_t puts = 0;
  size_t reads = 0;
  std::optional<std::pair<int64_t, int64_t>> keyed;
  if (rig.KeyedFromMs) keyed = {*rig.KeyedFromMs, *rig.KeyedFromMs + rig.KeyedForMs};
  const auto at = [&] { return TClock::time_point{} + std::chrono::milliseconds(run.Ms); };
  const auto ptt = [&] {
    return keyed && run.Ms >= keyed->first && run.Ms < keyed->second ? TPtt::On : rig.Receive;
  };
  bool readRightBefore = false;  // the last thing fed was PttRead(Off), answered by PutByte
  const auto feedPtt = [&] {
    const TPtt now = ptt();
    TSearchAction next = search.PttRead(now, at());
    readRightBefore = now == TPtt::Off && next.Step == TSearchStep::PutByte;
    return next;
  };

  TSearchAction action = search.Begin(at());
  for (int guard = 0; guard < 100000 && action.Step != TSearchStep::Finished; ++guard) {
    switch (action.Step) {
      case TSearchStep::ReadPtt:
        run.Ms += 5;
        action = feedPtt();
        break;
      case TSearchStep::PutByte: {
        if (!readRightBefore) run.Faults.push_back("a write without a PTT read right before");
        if (ptt() != TPtt::Off) run.Faults.push_back("a write while keyed");
        readRightBefore = false;
        if (rig.LoseAtPut == puts) {
          action = search.RigLost();
          break;
        }
        if (rig.StopAtPut == puts) {
          action = search.Stop();
          break;
        }
        const bool sent = rig.FailAtPut != puts;
        const bool again =
            std::find(run.Written.begin(), run.Written.end(), action.Byte) != run.Written.end();
        if (sent) {
          before = run.OnLine;
          run.OnLine = action.Byte;
          putMs = run.Ms;
          run.Written.push_back(action.Byte);
          run.WrittenMs.push_back(run.Ms);
        }
        if (rig.KeyAfterPut == puts || (rig.KeyAfterReread && again && !keyed))
          keyed = {run.Ms + 1, run.Ms + 1 + rig.KeyedForMs};
        ++puts;
        action = search.BytePut(sent, at());
        break;
      }
      case TSearchStep::Wait: {
        const int64_t due = (action.Until - TClock::time_point{}) / 1ms;
        const auto early = static_cast<int64_t>(rig.EarlyWake * static_cast<double>(due - run.Ms));
        const int64_t until = std::max(due - early, run.Ms + 1);
        TSearchAction next{};
        // The link polls PTT meanwhile, every 50 ms.
        while (run.Ms < until && next.Step == TSearchStep::None) {
          run.Ms = std::min(run.Ms + 50, until);
          if (run.Ms < until) next = feedPtt();
        }
        action = next.Step == TSearchStep::None ? search.Waited(at()) : next;
        break;
      }
      case TSearchStep::ReadStrength: {
        if (run.OnLine && run.Ms - putMs < settleMs)
          run.Faults.push_back("a reading before the settle time");
        run.Ms += 20;
        readRightBefore = false;
        std::optional<double> db;
        if (rig.SMeter) {
          const bool settled = run.OnLine && run.Ms - putMs >= rig.AgcMs;
          const double level = rig.Level(settled ? run.OnLine : before, run.Ms);
          const double flicker = std::array{0.0, 0.6, -0.6}[reads++ % 3] * rig.MeterStepDb;
          db = std::round((level + flicker) / rig.MeterStepDb) * rig.MeterStepDb;
        }
        action = search.StrengthRead(db, at());
        break;
      }
      case TSearchStep::None:
      case TSearchStep::Finished:
        run.Faults.push_back("the search stalled");
        action = TSearchAction{TSearchStep::Finished, 0, {}};
        break;
    }
  }
  run.Outcome = search.Outcome();
  run.Probes = search.Probes();
  run.Peak = search.Peak();
  EXPECT_EQ(search.LineByte(), run.OnLine);
  EXPECT_EQ(search.Progress(), 1);
  return run;
}

TSearchStart StartAt(double hz, int32_t predicted, int32_t span, TSearchSettings settings = {}) {
  return {static_cast<int64_t>(hz), predicted, ModelResonance, span, settings};
}

TEST(ResonanceSearch, DefaultSpanCoversTheInductanceAndFixedCapacitance) {
  // 80 m: about 780 pF, 5.3 % of it and 10 pF come to 13 steps; 20 m leaves the minimum.
  EXPECT_EQ(DefaultSearchSpan(3.6e6, ModelL), 13);
  EXPECT_EQ(DefaultSearchSpan(7.1e6, ModelL), 6);
  EXPECT_EQ(DefaultSearchSpan(14.1e6, ModelL), 4);
  EXPECT_EQ(DefaultSearchSpan(28e6, ModelL), MinSearchSpan);
  EXPECT_EQ(DefaultSearchSpan(0, ModelL), MinSearchSpan);
  EXPECT_EQ(DefaultSearchSpan(100e3, ModelL), HighestControlByte);
}

// With the calibration in use the span follows its uncertainty, within the least span and the
// model's.
TEST(ResonanceSearch, CalibratedSpanShrinksWithTheFitsUncertainty) {
  struct TCase {
    double UncertaintySteps;
    int32_t ModelSpan;
    int32_t Span;
  };
  const TCase cases[] = {
      {0, 13, 1},
      {1.0 / 6, 13, 1},
      {0.2, 13, MinSearchSpan},
      {0.8, 13, MinSearchSpan},
      {1.0, 13, 4},
      {2.5, 13, 8},
      {4.5, 13, 13},
      {40, 13, 13},
      {NAN, 13, 13},
      {INFINITY, 6, 6},
      {2.5, 1, MinSearchSpan},
      {1.0, HighestControlByte, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.UncertaintySteps);
    EXPECT_EQ(CalibratedSearchSpan(c.UncertaintySteps, c.ModelSpan), c.Span);
  }
}

struct TFindCase {
  std::string Name;
  double NearHz;
  double MeterStepDb;
  int32_t Span = 0;  // 0: the default span
  int32_t MinOffModel = 2;
};

// The loop lies several steps off the model; the search lands on the byte that resonates
// nearest the rig's frequency, with a fine and a coarse meter, in fewer probes than the window
// has bytes, and grows a window too narrow.
TEST(ResonanceSearch, FindsTheBestByteOfALoopOffTheModel) {
  const TFindCase cases[] = {
      {"80 m, 0.5 dB meter", 3.6e6, 0.5, 0, 6},
      {"80 m, 6 dB meter", 3.6e6, 6},
      {"40 m, 0.5 dB meter", 7.1e6, 0.5, 0, 3},
      {"40 m, 6 dB meter", 7.1e6, 6},
      {"20 m, 1 dB meter", 14.1e6, 1},
      {"20 m, 6 dB meter", 14.1e6, 6},
      {"80 m, a window one step short grows", 3.6e6, 1, 6, 6},
  };
  const TTrueLoop loop;
  for (const TFindCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t best = loop.BestByte(c.NearHz);
    const double hz = loop.ResonanceHz(best);
    const int32_t predicted = ModelByte(hz);
    ASSERT_GE(std::abs(predicted - best), c.MinOffModel);
    const int32_t span = c.Span ? c.Span : DefaultSearchSpan(hz, ModelL);
    const TRun run = Drive(TRig(loop.At(hz), c.MeterStepDb), StartAt(hz, predicted, span));
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    EXPECT_EQ(run.Outcome, TSearchOutcome::ClearPeak);
    EXPECT_EQ(run.OnLine, best);
    ASSERT_FALSE(run.Probes.empty());
    EXPECT_TRUE(run.Probes.back().Reread);
    EXPECT_EQ(run.Probes.back().Byte, best);
    EXPECT_EQ(run.Probes.front().Byte, predicted);
    if (c.Span) {
      EXPECT_GT(run.Probes.size(), static_cast<size_t>(2 * c.Span + 2));
    } else {
      // The curve guides the probes: fewer than the window's bytes and a re-read.
      EXPECT_LT(run.Probes.size(), static_cast<size_t>(2 * span + 2));
    }
  }
}

// The frequency towards (0..1) of the way from byte's resonance to byte + 1's, by ratio.
double Between(const TTrueLoop& loop, int32_t byte, double towards) {
  return std::exp((1 - towards) * std::log(loop.ResonanceHz(byte)) +
                  towards * std::log(loop.ResonanceHz(byte + 1)));
}

// A meter in whole S units reads the two bytes either side of the frequency in one unit; the
// flanks of the curve through all the readings tell which lies nearer, wherever the model
// puts them.
TEST(ResonanceSearch, OfTwoBytesReadAlikeTheFlanksTell) {
  TTrueLoop loop;
  loop.Q = 300;
  for (const int32_t byte : {60, 70, 80, 90, 100, 110})
    for (const double towards : {0.3, 0.4, 0.6, 0.7}) {
      SCOPED_TRACE(std::to_string(byte) + " " + std::to_string(towards));
      const double hz = Between(loop, byte, towards);
      const int32_t predicted = ModelByte(hz);
      const TRun run =
          Drive(TRig(loop.At(hz), 6), StartAt(hz, predicted, DefaultSearchSpan(hz, ModelL)));
      EXPECT_EQ(run.Outcome, TSearchOutcome::ClearPeak);
      EXPECT_EQ(run.OnLine, towards < 0.5 ? byte : byte + 1);
    }
}

// On a band fading ±3 dB over 3 s the best byte and a neighbour it ties with, read at
// different moments, are read again one right after the other before the peak counts: the
// search ends within 2 dB of the best or with no clear peak, never on the byte a swell
// favoured.
TEST(ResonanceSearch, OnAFadingBandTheBestAndItsRivalCompareAsHeardTogether) {
  const TTrueLoop loop;
  for (const int32_t byte : {70, 80, 90})
    for (const double towards : {0.2, 0.3, 0.4})
      for (const int64_t phaseMs : {0, 500, 1000, 1500, 2000, 2500}) {
        SCOPED_TRACE(std::to_string(byte) + " " + std::to_string(towards) + " " +
                     std::to_string(phaseMs));
        const double hz = Between(loop, byte, towards);
        const TLevel steady = loop.At(hz);
        // The band's noise swells and sinks; the receiver's own does not.
        const TLevel fading = [steady, phaseMs](std::optional<int32_t> at, int64_t ms) {
          const double swell =
              3 * std::sin(2 * std::numbers::pi * static_cast<double>(ms + phaseMs) / 3000);
          const double floor = std::pow(10, FloorDb / 10);
          const double band = std::pow(10, steady(at, ms) / 10) - floor;
          return 10 * std::log10(floor + band * std::pow(10, swell / 10));
        };
        const int32_t predicted = ModelByte(hz);
        const TRun run = Drive(TRig(fading), StartAt(hz, predicted, DefaultSearchSpan(hz, ModelL)));
        EXPECT_EQ(run.Faults, std::vector<std::string>{});
        if (run.Outcome == TSearchOutcome::ClearPeak) {
          EXPECT_GE(steady(run.OnLine, 0), steady(byte, 0) - 2) << *run.OnLine;
        }
      }
}

struct TTableCase {
  std::string Name;
  std::map<int32_t, double> Levels;
  double MeterStepDb;
  std::optional<int32_t> Expected;  // none: no clear peak, the predicted byte back
};

TEST(ResonanceSearch, PlateausAndReadingsThatDoNotStandClear) {
  constexpr int32_t predicted = 50;
  const double hz = *ModelResonance(predicted);
  const TTableCase cases[] = {
      {"an odd plateau takes its centre", {{48, -20}, {49, -20}, {50, -20}}, 6, 49},
      {"an even plateau takes the middle byte nearer the frequency",
       {{50, -21}, {51, -21}, {52, -21}, {53, -21}},
       1,
       51},
      {"of two plateaus the wider", {{47, -20}, {52, -20}, {53, -20}, {54, -20}}, 1, 53},
      {"flat noise", {}, 1, std::nullopt},
      {"2 dB over the median is no peak", {{52, -38}}, 1, std::nullopt},
      {"one S unit on a 6 dB meter is no peak", {{52, -34}}, 6, std::nullopt},
      {"two S units on a 6 dB meter are", {{52, -28}}, 6, 52},

  };
  for (const TTableCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun run = Drive(TRig(Table(c.Levels), c.MeterStepDb), StartAt(hz, predicted, 5));
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    EXPECT_EQ(run.Outcome, c.Expected ? TSearchOutcome::ClearPeak : TSearchOutcome::NoClearPeak);
    EXPECT_EQ(run.OnLine, c.Expected.value_or(predicted));
  }
}

// A timer that fires early must not cut the settle time short: each reading of a probe comes
// the whole settle time after its write, whatever the wait's wake-up.
TEST(ResonanceSearch, ReadsOnlyOnceTheSettleTimeHasPassed) {
  const TTrueLoop loop;
  const double hz = loop.ResonanceHz(loop.BestByte(7.1e6));
  for (const double early : {0.0, 0.01, 0.05, 0.5}) {
    SCOPED_TRACE(early);
    TRig rig{loop.At(hz)};
    rig.EarlyWake = early;
    const TRun run = Drive(rig, StartAt(hz, ModelByte(hz), 6));
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    EXPECT_EQ(run.Outcome, TSearchOutcome::ClearPeak);
  }
}

// Level over time at one byte: `first` while its first visit lasts (150 ms from its first
// read), `after` from then on; elsewhere the loop's own level.
TLevel Jumping(TLevel loop, int32_t byte, double first, double after) {
  auto since = std::make_shared<std::optional<int64_t>>();
  return [=](std::optional<int32_t> on, int64_t ms) {
    if (on != byte) return loop(on, ms);
    if (!*since) *since = ms;
    return ms < **since + 150 ? first : after;
  };
}

// The level of loop, and burstDb over it for 150 ms from the first reading of each visit of
// byte from the visit-th on (1: the first): a signal that happens to key whenever the search
// comes back to that byte.
TLevel BurstFromVisit(TLevel loop, int32_t byte, int32_t visit, double burstDb) {
  struct TSeen {
    std::optional<int32_t> Last;
    int32_t Visits = 0;
    int64_t SinceMs = 0;
  };
  auto seen = std::make_shared<TSeen>();
  return [=](std::optional<int32_t> on, int64_t ms) {
    if (on == byte && seen->Last != byte && ++seen->Visits >= visit) seen->SinceMs = ms;
    seen->Last = on;
    const bool burst = on == byte && seen->Visits >= visit && ms < seen->SinceMs + 150;
    return loop(on, ms) + (burst ? burstDb : 0.0);
  };
}

struct TRobustCase {
  std::string Name;
  TLevel Level;
  std::optional<int32_t> Expected;  // the clear peak's byte; none: no clear peak at all
};

// Readings that lie: a burst over a whole probe, a signal for one read, a confirming re-read
// far from the first reading. None may end in a clear peak on a byte that is not the best.
TEST(ResonanceSearch, ReadingsThatJumpDoNotMakeAPeak) {
  const TTrueLoop loop;
  const double hz = loop.ResonanceHz(loop.BestByte(7.1e6));
  const int32_t best = loop.BestByte(hz);
  const int32_t predicted = ModelByte(hz);
  const TLevel flat = Table({});
  const TLevel oneRead = [level = loop.At(hz)](std::optional<int32_t> byte, int64_t ms) {
    return level(byte, ms) + (ms % 1000 < 25 ? 30.0 : 0.0);  // a carrier for one read a second
  };
  const TRobustCase cases[] = {
      {"-25 dB, then -44 dB on flat noise", Jumping(flat, 50, -25, -44), std::nullopt},
      {"a burst on a byte off the peak", Jumping(loop.At(hz), predicted, -10, FloorDb), best},
      {"a signal for one read now and then", oneRead, best},
  };
  for (const TRobustCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool onFlat = !c.Expected;
    const TRun run = Drive(
        TRig(c.Level), onFlat ? StartAt(*ModelResonance(50), 50, 5) : StartAt(hz, predicted, 6));
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    EXPECT_EQ(run.Outcome, c.Expected ? TSearchOutcome::ClearPeak : TSearchOutcome::NoClearPeak);
    EXPECT_EQ(run.OnLine, c.Expected.value_or(50));
    if (onFlat) {
      // The re-read was taken, disagreed, and the byte counted by it alone.
      const auto reread = std::find_if(run.Probes.begin(), run.Probes.end(),
                                       [](const TSearchProbe& p) { return p.Reread; });
      ASSERT_NE(reread, run.Probes.end());
      EXPECT_EQ(reread->Byte, 50);
      EXPECT_LT(reread->Db, -40);
    }
  }
}

struct THardCase {
  std::string Name;
  TTrueLoop Loop;
  double NearHz;
  double MeterStepDb;
};

// The stations where a window of the model's span saw nothing: a quiet site read on a meter of
// 4 dB, where the best byte stands one step over the floor; a loop whose fixed capacitance is
// 11 pF over the model, its best byte beyond the window. Each ends on its best byte, in few
// probes where the readings show the curve.
TEST(ResonanceSearch, FindsThePeakAtAQuietSiteAndBeyondTheWindow) {
  TTrueLoop quiet;
  quiet.PeakDb = 12;
  TTrueLoop stray;
  stray.FixedF = ModelFixedF + 11e-12;
  stray.L = ModelL;
  const THardCase cases[] = {
      {"quiet site, 4 dB meter, 40 m", quiet, 7.1e6, 4},
      {"quiet site, 4 dB meter, 40 m high", quiet, 7.2e6, 4},
      {"11 pF over the model, 40 m", stray, 7.1e6, 1},
      {"11 pF over the model, 30 m", stray, 10.1e6, 1},
  };
  for (const THardCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int32_t best = c.Loop.BestByte(c.NearHz);
    const double hz = c.Loop.ResonanceHz(best);
    const int32_t predicted = ModelByte(hz);
    const TRun run = Drive(TRig(c.Loop.At(hz), c.MeterStepDb),
                           StartAt(hz, predicted, DefaultSearchSpan(hz, ModelL)));
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    EXPECT_EQ(run.Outcome, TSearchOutcome::ClearPeak);
    EXPECT_EQ(run.OnLine, best);
  }
}

struct TKnownCase {
  std::string Name;
  TLevel Level;
  double Hz;
  std::vector<int32_t> Probes;      // in order, the re-read last
  std::optional<int32_t> Expected;  // none: no clear peak, the predicted byte back
};

// A bank known within a sixth of a step (span 1): the predicted byte, its neighbour nearer the
// frequency and the re-read say it; where the two tie, the far neighbour read lower shows the
// curve's top between them; readings against the knowledge hand over to the whole search.
TEST(ResonanceSearch, AKnownBankReadsThePredictedByteAndItsNeighbours) {
  TTrueLoop loop;
  loop.Q = 400;
  const TResonanceOfByte known = [loop](int32_t byte) { return loop.ResonanceHz(byte); };
  constexpr int32_t byte = 80;
  const double at = loop.ResonanceHz(byte);
  const double above = loop.ResonanceHz(byte - 1), below = loop.ResonanceHz(byte + 1);
  // Nearer the byte by a tenth of the way to the neighbour above: the two read alike.
  const double midway = Between(loop, byte - 1, 0.55);
  const double modelHz = *ModelResonance(byte);
  const int32_t modelNear =
      *ModelResonance(byte - 1) - modelHz < modelHz - *ModelResonance(byte + 1) ? byte - 1
                                                                                : byte + 1;
  const TKnownCase cases[] = {
      {"on the byte's resonance",
       loop.At(at),
       at,
       {byte, std::abs(above - at) < std::abs(below - at) ? byte - 1 : byte + 1, byte},
       byte},
      {"midway to the neighbour", loop.At(midway), midway, {byte, byte - 1, byte + 1, byte}, byte},
      {"the neighbour reads louder: the whole search",
       Table({{modelNear, -20}}),
       modelHz,
       {},
       modelNear},
      {"flat noise", Table({}), modelHz, {}, std::nullopt},
  };
  for (const TKnownCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool model = c.Probes.empty();
    TSearchStart start{static_cast<int64_t>(c.Hz), byte, model ? ModelResonance : known, 1, {}};
    const TRun run = Drive(TRig(c.Level), start);
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    EXPECT_EQ(run.Outcome, c.Expected ? TSearchOutcome::ClearPeak : TSearchOutcome::NoClearPeak);
    EXPECT_EQ(run.OnLine, c.Expected.value_or(byte));
    if (model) continue;
    std::vector<int32_t> probed;
    for (const TSearchProbe& probe : run.Probes) probed.push_back(probe.Byte);
    EXPECT_EQ(probed, c.Probes);
    EXPECT_TRUE(run.Probes.back().Reread);
  }
}

// A signal that keys whenever the search comes back to the best byte's rival: the rival's
// check disagrees with its first reading, and a third reading right away, before anything
// else, tells the burst from the band; the best byte wins, not the rival the bursts favoured.
TEST(ResonanceSearch, ARivalThatReadsOtherwiseIsReadAThirdTimeAtOnce) {
  const TTrueLoop loop;
  const int32_t rival = loop.BestByte(7.1e6);
  const double hz = Between(loop, rival, 0.6);
  ASSERT_EQ(loop.BestByte(hz), rival + 1);
  const TRun run =
      Drive(TRig(BurstFromVisit(loop.At(hz), rival, 2, 10)), StartAt(hz, ModelByte(hz), 6));
  EXPECT_EQ(run.Faults, std::vector<std::string>{});
  EXPECT_EQ(run.Outcome, TSearchOutcome::ClearPeak);
  EXPECT_EQ(run.OnLine, rival + 1);
  // Each reading of the rival under a burst is followed at once by another of it.
  int32_t bursts = 0;
  for (size_t i = 0; i + 1 < run.Probes.size(); ++i)
    if (run.Probes[i].Byte == rival && run.Probes[i].Db > -30) {
      ++bursts;
      EXPECT_EQ(run.Probes[i + 1].Byte, rival);
    }
  EXPECT_GT(bursts, 0);
}

struct TStopCase {
  std::string Name;
  TRig Rig;
  TSearchOutcome Expected;
  std::optional<int32_t> LeftOnLine;  // what the line holds at the end
};

// PTT at each phase, rigs that cannot be searched with, and the ends that leave the relays.
TEST(ResonanceSearch, StopsSafely) {
  const TTrueLoop loop;
  const double hz = loop.ResonanceHz(loop.BestByte(7.1e6));
  const int32_t predicted = ModelByte(hz);
  const TLevel level = loop.At(hz);
  const auto keyedFrom = [&](int64_t ms, int64_t forMs) {
    TRig rig{level};
    rig.KeyedFromMs = ms;
    rig.KeyedForMs = forMs;
    return rig;
  };
  const auto keyedAtPut = [&](int32_t put, int64_t forMs) {
    TRig rig{level};
    rig.KeyAfterPut = put;
    rig.KeyedForMs = forMs;
    return rig;
  };
  TRig duringReread{level};
  duringReread.KeyAfterReread = true;
  duringReread.KeyedForMs = 2000;
  TRig unsupported{level}, unknown{level}, noMeter{level}, lost{level}, failed{level},
      stopped{level};
  unsupported.Receive = TPtt::Unsupported;
  unknown.Receive = TPtt::Unknown;
  noMeter.SMeter = false;
  lost.LoseAtPut = 3;
  failed.FailAtPut = 3;
  stopped.StopAtPut = 3;

  const TStopCase cases[] = {
      {"keyed before the search: nothing moves", keyedFrom(0, 5000), TSearchOutcome::Keyed,
       std::nullopt},
      {"keyed before the first write", keyedFrom(7, 5000), TSearchOutcome::Keyed, std::nullopt},
      {"keyed mid-probe: the predicted byte back once receive", keyedAtPut(2, 2000),
       TSearchOutcome::Keyed, predicted},
      {"keyed during the re-read", duringReread, TSearchOutcome::Keyed, predicted},
      {"keyed over 30 s: the relays stay", keyedAtPut(2, 40000), TSearchOutcome::KeyedTooLong,
       std::nullopt},
      {"PTT unsupported", unsupported, TSearchOutcome::NoPtt, std::nullopt},
      {"PTT unreadable", unknown, TSearchOutcome::NoPtt, std::nullopt},
      {"no S-meter", noMeter, TSearchOutcome::NoSMeter, std::nullopt},
      {"the rig lost", lost, TSearchOutcome::RigLost, std::nullopt},
      {"the port fails", failed, TSearchOutcome::PortFailed, std::nullopt},
      {"stopped by the operator", stopped, TSearchOutcome::Stopped, std::nullopt},
  };
  for (const TStopCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun run = Drive(c.Rig, StartAt(hz, predicted, 6));
    EXPECT_EQ(run.Faults, std::vector<std::string>{});
    EXPECT_EQ(run.Outcome, c.Expected);
    if (c.LeftOnLine) {
      EXPECT_EQ(run.OnLine, c.LeftOnLine);
    } else if (run.Written.empty()) {
      EXPECT_FALSE(run.OnLine);
    } else {
      // The relays as they are: nothing written after the stop.
      EXPECT_NE(run.Written.back(), predicted);
    }
  }
}

// Keyed mid-probe: nothing more is written until PTT has read receive for the settle time.
TEST(ResonanceSearch, WaitsForReceiveToSettleBeforePuttingThePredictedByteBack) {
  const TTrueLoop loop;
  const double hz = loop.ResonanceHz(loop.BestByte(7.1e6));
  TRig rig{loop.At(hz)};
  rig.KeyAfterPut = 2;
  rig.KeyedForMs = 3000;
  const TRun run = Drive(rig, StartAt(hz, ModelByte(hz), 6, {1000, 3}));
  EXPECT_EQ(run.Faults, std::vector<std::string>{});
  ASSERT_EQ(run.Written.size(), 4u);
  EXPECT_EQ(run.Written.back(), ModelByte(hz));
  // Keyed just after the third write, for 3 s, then 1 s of receive.
  const int64_t back = run.WrittenMs[3] - run.WrittenMs[2];
  EXPECT_GE(back, 4000);
  EXPECT_LT(back, 4200);
}

// A rig that reports its frequency rounded stays searched; a move beyond that, and the end of
// the program, stop the search with the relays as they are, for the caller to put its byte.
TEST(ResonanceSearch, AMoveOrAnInterruptionEndsItForTheCaller) {
  const auto now = TClock::now();
  for (const int64_t off : {-10, 10})
    for (const bool interrupt : {false, true}) {
      TResonanceSearch search(StartAt(7.1e6, 85, 3, {}));
      EXPECT_EQ(search.Begin(now).Step, TSearchStep::ReadPtt);
      EXPECT_EQ(search.FrequencyRead(7'100'000 + off, now).Step, TSearchStep::None);
      EXPECT_EQ(search.PttRead(TPtt::Off, now).Step, TSearchStep::ReadStrength);
      // The meter read at rest before anything moves.
      for (int32_t read = 1; read < TResonanceSearch::StartReads; ++read)
        EXPECT_EQ(search.StrengthRead(-40, now).Step, TSearchStep::ReadStrength);
      EXPECT_EQ(search.StrengthRead(-40, now).Step, TSearchStep::ReadPtt);
      EXPECT_EQ(search.PttRead(TPtt::Off, now).Step, TSearchStep::PutByte);
      search.BytePut(true, now);
      const TSearchAction end =
          interrupt ? search.Interrupt() : search.FrequencyRead(7'100'000 + 11 * off / 10, now);
      EXPECT_EQ(end.Step, TSearchStep::Finished);
      EXPECT_EQ(search.Outcome(), interrupt ? TSearchOutcome::Interrupted : TSearchOutcome::Moved);
      EXPECT_EQ(search.MovedToHz(),
                interrupt ? std::nullopt : std::optional<int64_t>(7'100'000 + 11 * off / 10));
      EXPECT_EQ(search.LineByte(), 85);  // the first probe's, the predicted byte, left as it is
      EXPECT_EQ(search.FrequencyRead(7'000'000, now).Step, TSearchStep::None);
      EXPECT_EQ(search.Interrupt().Step, TSearchStep::None);
    }
}

}  // namespace
}  // namespace zetl
