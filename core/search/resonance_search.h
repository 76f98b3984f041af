// Finding the loop's resonance from the receiver's band noise. The band noise reaches the
// receiver through the loop's resonance curve, whose width the loop's bandwidth gives, so a
// few readings on its flanks already say where its top lies: the search fits that curve to
// what it has read and probes the byte the fit points at, then the best byte's neighbours,
// then reads the best byte again to confirm. While every reading is flat it sweeps outward
// from the predicted byte, the window growing up to the bank's reach. Readings near the top
// are read several times, the others once on a steady meter; a reading that jumps is read
// again before it counts. A pure decision machine with the time passed in: the caller asks
// the rig, writes the bytes and keeps the clock, feeding back what came of each action.
//
// Safety: no byte is put while PTT reads anything but receive. PTT is read right before every
// write, and any PTT reading other than receive (from the caller's own polls too) stops the
// search at once. The relays only move after PTT has read receive and the S-meter answered.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "calibration.h"
#include "meter_step.h"
#include "ptt.h"
#include "receive_wait.h"

namespace zetl {

inline constexpr int32_t DefaultSearchSettleMs = 300;
inline constexpr int32_t MaxSearchSettleMs = 10000;
inline constexpr int32_t DefaultReadsPerProbe = 3;
inline constexpr int32_t MaxReadsPerProbe = 20;
inline constexpr int32_t MinSearchSpan = 3;
// Capacitors within 5 %, the model's; a calibration's fitted steps know them better.
inline constexpr double DefaultStepTolerance = 0.05;
inline constexpr double CalibratedStepTolerance = 0.01;

struct TSearchSettings {
  int32_t SettleMs = DefaultSearchSettleMs;      // after each relay write, for the AGC
  int32_t ReadsPerProbe = DefaultReadsPerProbe;  // their median is the probe's reading
  int32_t SpanSteps = 0;                         // steps either side; 0: DefaultSearchSpan

  bool operator==(const TSearchSettings&) const = default;
};

// Steps either side of the predicted byte that cover a 5 % error in the inductance and 10 pF
// of fixed capacitance at frequencyHz, at least MinSearchSpan. The loop's real fixed
// capacitance does not enter: the inductance's error moves the whole capacitance the loop
// needs, whatever part of it the bank supplies.
int32_t DefaultSearchSpan(double frequencyHz, double inductanceH);

// The span while the calibration's fitted steps are in use: steps either side that cover three
// standard deviations of its uncertainty at the byte (FitUncertaintySteps) and the byte's own half
// step, at least MinSearchSpan and never wider than modelSpan, the span without it. Where that
// comes to a single step (an uncertainty of a sixth of a step or less, as a bank measured
// byte by byte gives), the window is the predicted byte and its neighbours: span 1.
int32_t CalibratedSearchSpan(double uncertaintySteps, int32_t modelSpan);
// That span for a usable fit at frequencyHz; a line of one or two points knows nothing of the
// steps, so its play says too little, and it keeps the model's span in its inductance.
int32_t CalibratedSearchSpan(const TCalibrationFit& fit, double frequencyHz);

// A byte's estimated resonance in Hz, from the model or the calibration; none when the byte
// gives none.
using TResonanceOfByte = std::function<std::optional<double>(int32_t byte)>;

struct TSearchStart {
  int64_t FrequencyHz = 0;  // the rig's
  int32_t PredictedByte = 0;
  TResonanceOfByte ResonanceOf;
  int32_t SpanSteps = MinSearchSpan;  // resolved: held within 1..255
  TSearchSettings Settings;           // SpanSteps unused here
  // The loop's 2:1 SWR bandwidth at the frequency (the readout's), which sets the width of its
  // resonance curve; 0: not known, a Q of a few hundred is assumed.
  double BandwidthHz = 0;
  // How far each of the bank's capacitors may lie from its estimate, a fraction: across a
  // carry into a large step, bytes a few apart may resonate next to each other.
  double StepTolerance = DefaultStepTolerance;
};

enum class TSearchStep {
  None,          // nothing new: carry on with the action under way
  ReadPtt,       // ask the rig for PTT, then PttRead
  PutByte,       // write Byte now, then BytePut
  Wait,          // wait until Until, then Waited
  ReadStrength,  // ask the rig for its S-meter, then StrengthRead
  Finished,      // Outcome() says how
};

struct TSearchAction {
  using TClock = std::chrono::steady_clock;
  TSearchStep Step = TSearchStep::None;
  int32_t Byte = 0;          // PutByte
  TClock::time_point Until;  // Wait

  bool operator==(const TSearchAction&) const = default;
};

enum class TSearchOutcome {
  ClearPeak,     // the peak's byte is on the line
  NoClearPeak,   // the predicted byte is back on the line
  Keyed,         // PTT came on: stopped, the predicted byte back once receive (if any moved)
  KeyedTooLong,  // PTT stayed on 30 s: the relays as they were left
  NoPtt,         // the rig cannot report PTT (or did not say receive): nothing moved
  NoSMeter,      // the S-meter did not answer; mid-search, the predicted byte is back
  RigLost,       // the link to the rig went: the relays as they are
  PortFailed,    // a byte did not leave: the relays as they are
  Stopped,       // by the operator: the relays as they are
  Moved,         // the rig's frequency changed: stopped, nothing kept; the caller retunes
  Interrupted,   // the program ends: stopped; the caller puts the predicted byte back
};

struct TSearchProbe {
  int32_t Byte = 0;
  double ResonanceHz = 0;  // estimated
  double Db = 0;           // the median of the reads, dB over S9
  bool Reread = false;     // the clear peak's confirmation, not part of the window
  int32_t Reads = 0;       // how many readings the probe took

  bool operator==(const TSearchProbe&) const = default;
};

class TResonanceSearch {
 public:
  using TClock = std::chrono::steady_clock;
  // A peak must stand this far above the window's median, and above the meter's step.
  static constexpr double ClearHeightDb = 3;
  // PTT on this long: the operator is transmitting for real; the search gives up.
  static constexpr std::chrono::seconds KeyedGiveUp = TReceiveWait::GiveUp;
  // How often PTT is asked while the rig transmits.
  static constexpr std::chrono::milliseconds KeyedPollPause = TReceiveWait::PollPause;
  // A frequency read further than this from the search's stops it: the readings no longer
  // belong to the frequency the peak would be kept for. Within it, a rig's rounding.
  static constexpr int64_t MovedToleranceHz = 10;
  // Readings of the meter before anything moves: its step, noise and answer time (one fewer
  // when it answers slowly).
  static constexpr int32_t StartReads = 3;
  // While every reading is flat the window grows by its span either way, at most this many
  // times within the bank's reach (0..255), so that a dead band ends in bounded time.
  static constexpr int32_t MaxGrowths = 4;
  // A confirming re-read that disagrees with the first reading, or a peak that is not clear,
  // sends the search back to probing at most this many times; then no clear peak.
  static constexpr int32_t MaxRejudges = 2;

  explicit TResonanceSearch(TSearchStart start);

  // The first action: PTT, then the S-meter, are read before anything moves.
  TSearchAction Begin(TClock::time_point now);
  // What came of the actions. A PttRead may come at any time (the caller's own polls); any
  // reading but Off stops the search. Replies the machine no longer waits for give None.
  TSearchAction PttRead(TPtt ptt, TClock::time_point now);
  TSearchAction BytePut(bool sent, TClock::time_point now);
  TSearchAction Waited(TClock::time_point now);
  TSearchAction StrengthRead(std::optional<double> db, TClock::time_point now);
  TSearchAction RigLost();
  TSearchAction Stop();
  // The rig's frequency, from the caller's polls or a read of its own: a change beyond
  // MovedToleranceHz ends the search as Moved, the relays as they are, for the caller to put
  // the new frequency's byte on the line.
  TSearchAction FrequencyRead(int64_t hz, TClock::time_point now);
  // The program ends: the search ends as Interrupted, the relays as they are, for the caller
  // to put the predicted byte back once PTT reads receive.
  TSearchAction Interrupt();

  bool Finished() const { return Outcome_.has_value(); }
  std::optional<TSearchOutcome> Outcome() const { return Outcome_; }
  // Every probe in the order probed, the re-read included.
  const std::vector<TSearchProbe>& Probes() const { return Probes_; }
  // The window's best byte (the centre of a plateau of ties) once the window was judged,
  // clear or not.
  std::optional<TSearchProbe> Peak() const { return Peak_; }
  std::optional<double> WindowMedianDb() const { return MedianDb_; }
  // The smallest difference between two readings seen; 0 while fewer than two differ.
  double MeterStepDb() const { return Meter_.Db(); }
  // The spread of repeated readings of one byte (standard deviation, pooled); 0 while none.
  double MeterNoiseDb() const;
  // The median time the meter took to answer a read; none before the first answer.
  std::optional<std::chrono::milliseconds> MeterAnswerTime() const;
  // 0..1, 1 once finished.
  double Progress() const;
  // The byte the search last put on the line; none while nothing moved.
  std::optional<int32_t> LineByte() const { return LineByte_; }
  int32_t PredictedByte() const { return Start_.PredictedByte; }
  int64_t FrequencyHz() const { return Start_.FrequencyHz; }
  // Moved: the frequency the rig moved to.
  std::optional<int64_t> MovedToHz() const { return MovedToHz_; }
  // PTT came on after a byte moved: the search has stopped and waits for receive.
  bool WaitingForReceive() const { return Phase_ == TPhase::KeyedWait; }

 private:
  enum class TPhase {
    Idle,
    CheckPtt,      // before anything moves
    CheckMeter,    // before anything moves
    PttBeforePut,  // the read right before writing Target_
    AwaitPut,      // Target_ is being written
    Settle,        // after a probe's write
    Read,          // the probe's reads
    KeyedWait,     // PTT came on after a byte moved: waiting for receive
    Done,
  };

  // Where a byte's readings stand: the mean of its accepted reads, how many, how sure.
  struct TLevel {
    double Db = 0;
    int32_t Reads = 0;
    double UncertaintyDb = 0;
  };
  // A run of tying bytes, as indices into Order_.
  struct TRun {
    size_t First = 0, Last = 0;
  };

  TSearchAction NextProbe();
  TSearchAction PutNext(int32_t byte);
  TSearchAction EndVisit();
  TSearchAction JudgeReread(const std::vector<double>& kept);
  // How many reads the visit under way takes, given those it has.
  int32_t ReadsWanted() const;
  // The reads that count: those that do not jump from the visit's median.
  std::vector<double> Kept(const std::vector<double>& reads) const;
  // Adds a visit's reads to the meter's pooled spread.
  void Accept(const std::vector<double>& reads);
  double JumpDb() const;
  // Readings closer than this are one level to the meter.
  double Tolerance() const;
  // The byte where the resonance curve fitted through the readings peaks; none before three.
  std::optional<int32_t> FitByte() const;
  // The mean squared residual (dB^2) of that curve centred at centreHz; none before three.
  std::optional<double> FitError(double centreHz) const;
  // The next byte of the sweep outward from the predicted one, the window grown by its span
  // once it is done when mayGrow (up to MaxGrowths times).
  std::optional<int32_t> SweepByte(bool mayGrow);
  bool Resonates(int32_t byte) const;
  bool Probed(int32_t byte) const;
  // Where byte was last probed in Probes(); -1 while never.
  std::ptrdiff_t LastProbe(int32_t byte) const;
  // The byte next to Order_[index] in the estimated resonance's order, step -1 or +1.
  std::optional<int32_t> Beside(size_t index, int step) const;
  // A byte not yet probed that might resonate nearer the frequency than the run's best, which
  // lower readings either side bound; none once the run is bounded.
  std::optional<int32_t> Unbounded(const TRun& run) const;
  double BandwidthHz() const;
  std::optional<TLevel> LevelOf(int32_t byte) const;
  std::optional<TLevel> BestLevel() const;
  bool Ties(const TLevel& a, const TLevel& b) const;
  bool Flat() const;
  std::optional<TRun> BestRun() const;
  bool InRun(const TRun& run, int32_t byte) const;
  size_t RunCentre(const TRun& run) const;
  // The median of the readings outside run.
  std::optional<TLevel> Reference(const TRun& run) const;
  bool StandsClear(const TLevel& peak, const TLevel& reference) const;
  // A new reading of reads agrees with a byte's level before, within the meter's noise.
  bool Agree(const TLevel& before, double db, int32_t reads) const;
  // The window is the predicted byte and its neighbours: the bank is known within a sixth of a
  // step, as a measured one is. The predicted byte is read, then its neighbour nearer the
  // frequency (and where the two tie, the far neighbour too), then the predicted byte again;
  // readings that disagree with the knowledge hand over to the general search.
  bool Known() const;
  // a reads over b beyond their uncertainty.
  bool Over(const TLevel& a, const TLevel& b) const;
  // The predicted byte's neighbours, the one nearer the frequency first; none unless Known().
  std::pair<std::optional<int32_t>, std::optional<int32_t>> KnownSides() const;
  // Every probe so far is one the knowledge asked for, and no re-read has disagreed.
  bool KnownOnly() const;
  // The next byte the knowledge asks for (the re-read marked); none once it has no more.
  std::optional<int32_t> KnownProbe();
  // The readings so far put the peak on the predicted byte, as the knowledge does.
  bool KnownStandsClear() const;
  // The loudest byte outside run that reads within a clear height of its best; none else.
  std::optional<int32_t> Rival(const TRun& run) const;
  // How far the mean of reads may lie from the level it reads: spreads times the noise's
  // standard error, and what the meter's steps leave of their bias.
  double Uncertainty(int32_t reads, double spreads = 2) const;
  double DistanceHz(int32_t byte) const;
  TSearchAction Restore(TSearchOutcome outcome);
  TSearchAction Keyed(TClock::time_point now);
  TSearchAction KeyedPtt(TPtt ptt, TClock::time_point now);
  TSearchAction Finish(TSearchOutcome outcome);
  TSearchAction AskStrength(TClock::time_point now);
  void NoteRead(double db, TClock::time_point now);

  TSearchStart Start_;
  TPhase Phase_ = TPhase::Idle;
  std::optional<TSearchOutcome> Outcome_;
  // Where a write leads: a probe (Probing_), or the end with PutOutcome_.
  bool Probing_ = true;
  TSearchOutcome PutOutcome_ = TSearchOutcome::NoClearPeak;
  int32_t Target_ = 0;
  bool Reread_ = false;
  std::vector<int32_t> Order_;                // every byte with a resonance, highest estimate first
  std::vector<int32_t> IndexOf_;              // byte -> index in Order_, -1 without a resonance
  std::vector<double> HzOf_;                  // byte -> estimated resonance
  std::vector<std::vector<double>> ReadsOf_;  // byte -> its accepted reads
  int32_t Low_ = 0, High_ = 0;                // the window's bytes so far
  int32_t Stride_ = 1;                        // the sweep's first pass takes every Stride_-th byte
  int32_t Rejudges_ = 0;
  int32_t Growths_ = 0;
  std::optional<int32_t> Rejected_;    // a peak judged not clear: the sweep takes over there
  std::optional<int32_t> Checked_;     // the rival read again before the best's re-read
  std::optional<int32_t> CheckedFor_;  // the best it was read again for
  bool Checking_ = false;              // that read is under way
  std::optional<int32_t> Disputed_;    // the rival read again disagreed: a third reading is due
  std::vector<double> DisputedReads_;  // the reads of its second reading
  std::vector<double> Reads_;          // the visit's reads
  std::vector<double> StartReads_;
  double SquaresDb_ = 0;  // the spread of repeated reads, pooled
  int32_t Freedom_ = 0;
  std::vector<double> AnswerMs_;
  TClock::time_point AskedAt_;
  std::vector<TSearchProbe> Probes_;
  std::optional<TSearchProbe> Peak_;
  std::optional<double> MedianDb_;
  TMeterStep Meter_;
  std::optional<int32_t> LineByte_;
  std::optional<int64_t> MovedToHz_;
  TClock::time_point SettledAt_;  // the settle time after the last write ends here
  TReceiveWait ReceiveWait_;
};

}  // namespace zetl
