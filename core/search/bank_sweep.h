// Measuring the bank by listening: a byte is held on the line while the receiver's VFO sweeps
// across its expected resonance, and the band noise peaks where that byte resonates, to about a
// kHz, far finer than a best-byte point's half step. A handful of bytes measured this way (a
// base byte and its single-bit neighbours) pins the fixed capacitance and every step.
//
// The plan picks the bytes from the best knowledge of the bank; the sweep is a pure decision
// machine with the time passed in, as the resonance search is: the caller asks the rig, sets
// its frequency, writes the bytes and keeps the clock, feeding back what came of each action.
//
// Safety: no byte is put and no frequency set while PTT reads anything but receive. PTT is read
// right before every write, and any reading other than receive (the caller's polls too) stops
// the sweep at once; once the rig has received for the settle time, the rig's frequency and
// then the byte for it go back, each only after PTT read receive.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "calibration_point.h"
#include "meter_step.h"
#include "ptt.h"
#include "receive_wait.h"
#include "resonance_search.h"

namespace zetl {

// Where the receiver listens when the rig says nothing of its range: the HF bands.
inline constexpr double DefaultSweepFromHz = 1.8e6;
inline constexpr double DefaultSweepToHz = 30e6;

// One byte to measure: where its resonance is expected, how far either side the sweep looks,
// and the loop's 2:1 SWR bandwidth there, which sets the sweep's steps.
struct TSweepTarget {
  int32_t Byte = 0;
  double ExpectedHz = 0;
  double SpanHz = 0;  // either side of ExpectedHz
  double BandwidthHz = 0;

  bool operator==(const TSweepTarget&) const = default;
};

struct TSweepPlanInput {
  TResonanceOfByte ResonanceOf;  // the best knowledge's
  // Its play at a byte resonating at hz, in steps either side.
  std::function<int32_t(int32_t byte, double hz)> SpanStepsAt;
  std::function<double(double hz)> BandwidthAt;  // the loop's 2:1 SWR bandwidth
  double InductanceH = 0;                        // the knowledge's, to turn steps into hertz
  double FromHz = DefaultSweepFromHz;            // the expected resonances lie within
  double ToHz = DefaultSweepToHz;
};

struct TSweepPlan {
  std::vector<TSweepTarget> Targets;  // the base byte first
  // The steps no two planned bytes differ in, bit 0 first: the range does not vary them.
  std::vector<int32_t> UnvariedSteps;
  bool PinsEveryStep = false;  // the planned bytes pin the fixed capacitance and every step
};

// The bytes whose expected resonances lie within the range and pin every step: the base byte
// with the most single-bit neighbours in the range (of those, the one nearest the range's
// middle), those neighbours, then further bytes of the range until every unknown is pinned.
// The spans: the knowledge's play, at least MinSpanBandwidths bandwidths.
TSweepPlan PlanBankSweep(const TSweepPlanInput& input);

// Steps either side that cover the bank's own tolerance at byte: each step within 5 % of its
// nominal value and 1 pF of stray per relay. The model's play at a frequency (the search's
// span) knows the loop's inductance and fixed capacitance only.
int32_t BankToleranceSteps(int32_t byte);

// Whether the resonances of these bytes pin the fixed capacitance and all eight steps: 1/f^2 is
// linear in the bits, so the bytes' bits with a constant must span all nine unknowns.
bool BytesPinEveryStep(std::span<const int32_t> bytes);

struct TBankSweepStart {
  int64_t FrequencyHz = 0;  // the rig's, put back at the end
  int32_t LineByte = 0;     // the byte for that frequency, put back at the end
  double InductanceH = 0;   // the plan's, for the spans once a byte is measured
  std::vector<TSweepTarget> Targets;
  int32_t SettleMs = DefaultSearchSettleMs;  // after each relay write and frequency jump
  double LowestHz = DefaultSweepFromHz;      // the receiver's range: no set goes beyond
  double HighestHz = DefaultSweepToHz;
};

enum class TSweepStep {
  None,          // nothing new: carry on with the action under way
  ReadPtt,       // ask the rig for PTT, then PttRead
  PutByte,       // write Byte now, then BytePut
  SetFrequency,  // set the rig's VFO to FrequencyHz (Restoring: the one it was found on), then
                 // FrequencySet
  Wait,          // wait until Until, then Waited
  ReadStrength,  // ask the rig for its S-meter, then StrengthRead
  Finished,      // Outcome() says how
};

struct TSweepAction {
  using TClock = std::chrono::steady_clock;
  TSweepStep Step = TSweepStep::None;
  int32_t Byte = 0;          // PutByte
  int64_t FrequencyHz = 0;   // SetFrequency
  bool Restoring = false;    // SetFrequency: putting the rig's own frequency back
  TClock::time_point Until;  // Wait

  bool operator==(const TSweepAction&) const = default;
};

enum class TSweepOutcome {
  Pinned,        // every planned byte swept; the clear ones pin every step; all put back
  TooFewPeaks,   // every planned byte swept; the clear ones do not pin every step; put back
  Keyed,         // PTT came on: stopped, the frequency and the byte back once receive
  KeyedTooLong,  // PTT stayed on 30 s: the frequency and the relays as they were left
  NoPtt,         // the rig cannot report PTT (or did not say receive): nothing moved
  NoSMeter,      // the S-meter did not answer; mid-sweep, the frequency and byte are back
  RigLost,       // the link to the rig went: the VFO and the relays as they were left
  PortFailed,    // a byte did not leave: the frequency back, the relays as they are
  Stopped,       // by the operator: the frequency and the byte back
};

// Why a swept byte gave no resonance.
enum class TSweepSkip {
  QuietBand,         // no peak stands clear of the sweep's edges
  SignalInPassband,  // a jump narrower than the loop's curve: a station, not the band noise
  PeakAtEdge,        // the loudest reading lies at the sweep's end: the resonance may lie beyond
  NoPeakShape,       // the top of the fine sweeps does not curve like a resonance
  FrequencyRefused,  // the rig refused a frequency of the sweep
};

struct TSweepResult {
  TSweepTarget Target;  // as swept, after the spans narrowed on the bytes measured before
  std::optional<TMeasuredResonance> Measured;
  std::optional<TSweepSkip> Skipped;
  double PeakDb = 0;  // the loudest reading
  double EdgeDb = 0;  // the coarse sweep's quieter end, the mean of its two end readings
  int32_t Reads = 0;  // S-meter reads for this byte

  double HeightDb() const { return PeakDb - EdgeDb; }
};

class TBankSweep {
 public:
  using TClock = std::chrono::steady_clock;
  // A peak must stand this far above the sweep's edges, and above the meter's step.
  static constexpr double ClearHeightDb = 3;
  // The sweep looks at least this many bandwidths either side of the expected resonance: the
  // coarse sweep's edges then lie where the loop's curve has fallen by 12 dB.
  static constexpr double MinSpanBandwidths = 6;
  // The coarse sweep's step, in bandwidths: the top lies within 5 dB of a reading.
  static constexpr double CoarseStepBandwidths = 4;
  // The coarse sweep ends early once two readings lie this far below a top that stands as far
  // above its start: the rest of the span would only show the curve falling on.
  static constexpr double PassedFallDb = 8;
  // The fine sweeps' step, in bandwidths, and how far they reach beyond the coarse top's step.
  static constexpr double FineStepBandwidths = 0.5;
  static constexpr double FineReachBandwidths = 1;
  // After each step of the VFO the meter is read no sooner than this part of the settle time
  // after the step was asked for (a fifth: the AGC's time constant, for a settle time of the
  // AGC's), however fast the rig answers; the lag left moves the two ways' tops apart, and
  // their mean cancels it.
  static constexpr double DwellOfSettle = 0.2;
  // The readings within this of a fine sweep's top are fitted (at least 3 meter steps).
  static constexpr double FitTopDb = 4;
  // A coarse sweep whose top lies at its end goes on that way by its span this often at most.
  static constexpr int32_t MaxGrowths = 2;

  explicit TBankSweep(TBankSweepStart start);

  // The first action: PTT, then the S-meter, are read before anything moves.
  TSweepAction Begin(TClock::time_point now);
  // What came of the actions. A PttRead may come at any time (the caller's own polls); any
  // reading but Off stops the sweep. Replies the machine no longer waits for give None.
  TSweepAction PttRead(TPtt ptt, TClock::time_point now);
  TSweepAction BytePut(bool sent, TClock::time_point now);
  // One for each SetFrequency, in the order asked: only the reply to the last set counts.
  TSweepAction FrequencySet(bool took, TClock::time_point now);
  TSweepAction Waited(TClock::time_point now);
  TSweepAction StrengthRead(std::optional<double> db, TClock::time_point now);
  TSweepAction RigLost();
  // The operator's stop: sweeping ends at once, the frequency and the byte go back.
  TSweepAction Stop(TClock::time_point now);

  bool Finished() const { return Outcome_.has_value(); }
  std::optional<TSweepOutcome> Outcome() const { return Outcome_; }
  // Each byte swept to its end, in order.
  const std::vector<TSweepResult>& Results() const { return Results_; }
  std::vector<TMeasuredResonance> Measured() const;
  // Whether the bytes measured so far pin every step.
  bool MeasuredPinEveryStep() const;
  // 0..1, 1 once finished.
  double Progress() const;
  const TBankSweepStart& Start() const { return Start_; }
  // The byte the sweep last put on the line, and the frequency it last asked the rig for
  // (whether or not the rig answered); none while nothing moved.
  std::optional<int32_t> LineByte() const { return LineByte_; }
  std::optional<int64_t> LastSetHz() const { return LastSetHz_; }
  // Whether the rig's frequency is back where it was found (or never moved).
  bool FrequencyRestored() const { return !LastSetHz_ || FrequencyBack_; }
  // PTT came on after something moved: the sweep has stopped and waits for receive.
  bool WaitingForReceive() const { return Phase_ == TPhase::KeyedWait; }
  int32_t ReadsTaken() const { return ReadsTaken_; }

 private:
  enum class TPhase {
    Idle,
    CheckPtt,        // before anything moves
    CheckMeter,      // before anything moves
    PttBeforePut,    // the read right before writing PutTarget_
    AwaitPut,        // PutTarget_ is being written
    PttBeforeSet,    // the read right before the rig's frequency goes back
    AwaitFrequency,  // a set is under way
    Settle,          // after a write or a jump
    Read,            // one reading at the sweep's frequency
    KeyedWait,       // PTT came on after something moved: waiting for receive
    Done,
  };
  enum class TPass { Coarse, FineDown, FineUp };
  struct TReading {
    double Hz;
    double Db;
  };

  TSweepAction NextTarget(TClock::time_point now);
  TSweepAction StartPass(TPass pass, TClock::time_point now);
  TSweepAction SetNext(TClock::time_point now);
  TSweepAction EndPass(TClock::time_point now);
  TSweepAction JudgeCoarse(TClock::time_point now);
  bool PassedThePeak() const;
  TSweepAction JudgeFine(TClock::time_point now);
  TSweepAction Skip(TSweepSkip why, TClock::time_point now);
  void Anchor(const TMeasuredResonance& measured);
  TSweepAction Restore(TSweepOutcome outcome);
  TSweepAction RestoreNext();
  TSweepAction Keyed(TClock::time_point now);
  TSweepAction KeyedPtt(TPtt ptt, TClock::time_point now);
  TSweepAction Finish(TSweepOutcome outcome);
  double LowestHz() const;
  double HighestHz() const;

  TBankSweepStart Start_;
  TPhase Phase_ = TPhase::Idle;
  std::optional<TSweepOutcome> Outcome_;
  size_t Next_ = 0;  // the next target's index
  std::optional<TSweepTarget> Target_;
  TSweepResult Result_;
  TPass Pass_ = TPass::Coarse;
  std::vector<double> Frequencies_;  // the pass's, in order
  size_t Point_ = 0;                 // the next frequency's index
  std::vector<TReading> Coarse_, Down_, Up_;
  double CoarseTopHz_ = 0;
  int32_t Growths_ = 0;
  TMeterStep Meter_;
  std::vector<TSweepResult> Results_;
  std::optional<TMeasuredResonance> Anchor_;
  double AnchorExpectedHz_ = 0;
  std::optional<TSweepOutcome> Ending_;  // restoring on the way to this outcome
  bool Sweeping_ = false;                // a target is under way
  int32_t PutTarget_ = 0;
  std::optional<int32_t> LineByte_;
  std::optional<int64_t> LastSetHz_;
  bool FrequencyBack_ = false;
  bool RestoreTried_ = false;   // the set back was made, whether or not it took
  int32_t SetsUnanswered_ = 0;  // sets asked for whose reply has not come
  int32_t ReadsTaken_ = 0;
  TClock::time_point SettledAt_;
  TClock::time_point SetAt_;  // when the last set was asked for
  TReceiveWait ReceiveWait_;
};

}  // namespace zetl
