#include "resonance_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "tuning_readout.h"

namespace zetl {

namespace {

constexpr double InductanceErrorCovered = 0.05;
// Where the band noise on a curve's flank still stands a meter step over the receiver's own.
constexpr double FlankBandwidths = 25;
// Without the loop's bandwidth: a Q of a few hundred, as small loops have.
constexpr double AssumedQ = 400;
// A meter that takes this long to answer is read less before the search starts.
constexpr double SlowAnswerMs = 100;
// How far apart bytes across a carry are still looked at beside the best.
constexpr int32_t CarryReach = 4;
// A meter this coarse reads twice at every probe.
constexpr double CoarseMeterDb = 3;
constexpr double FixedCapacitanceCoveredF = 10e-12;
// Fits of the curve whose squared residuals differ by less than this (dB^2) explain the
// readings alike.
constexpr double FitTieDb2 = 1e-6;

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (const double value : values) sum += value;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// Takes a copy because it sorts, and needs at least one value. An even count gives the mean of the
// two middle ones.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

TSearchAction Do(TSearchStep step, int32_t byte = 0) { return {step, byte, {}}; }
TSearchAction WaitUntil(TSearchAction::TClock::time_point until) {
  return {TSearchStep::Wait, 0, until};
}

}  // namespace

int32_t DefaultSearchSpan(double frequencyHz, double inductanceH) {
  // Written so that NaN also ends here.
  if (!(frequencyHz > 0 && inductanceH > 0)) return MinSearchSpan;
  const double omega = 2 * std::numbers::pi * frequencyHz;
  // At 7 MHz and 2 uH this is 258.5 pF. The change is then 13.6 + 10 = 23.6 pF, or 5.9 bank steps,
  // rounded up to 6 before the limits apply.
  const double capacitance = 1 / (omega * omega * inductanceH);
  // An inductance 5 % low needs the larger change: C / 0.95 - C.
  const double change =
      capacitance * (1 / (1 - InductanceErrorCovered) - 1) + FixedCapacitanceCoveredF;
  const double steps = std::ceil(change / BankStepF);
  // Converting a non-finite double to an integer is undefined, so such a result takes the whole
  // bank. The clamp below likewise comes before the cast.
  if (!std::isfinite(steps)) return HighestControlByte;
  return static_cast<int32_t>(std::clamp<double>(steps, MinSearchSpan, HighestControlByte));
}

int32_t CalibratedSearchSpan(double uncertaintySteps, int32_t modelSpan) {
  const int32_t widest = std::max(modelSpan, MinSearchSpan);
  const double steps = std::ceil(3 * uncertaintySteps + 0.5);
  if (!(steps < widest)) return widest;  // NaN too
  // A bank pinned within a sixth of a step: the predicted byte and its neighbours. The search
  // still grows its window when the best reading lies at the edge.
  if (steps <= 1) return 1;
  return std::max(static_cast<int32_t>(steps), MinSearchSpan);
}

int32_t CalibratedSearchSpan(const TCalibrationFit& fit, double frequencyHz) {
  const int32_t modelSpan = DefaultSearchSpan(frequencyHz, fit.InductanceH);
  // Where the points do not pin the loop the byte is the model's, and so is its play.
  if (!fit.StepsF || CalibratedByte(fit, frequencyHz).BesideTheModel) return modelSpan;
  // A missing uncertainty counts as 255 steps, which is cut back to the model's span.
  return CalibratedSearchSpan(FitUncertaintySteps(fit, frequencyHz).value_or(HighestControlByte),
                              modelSpan);
}

TResonanceSearch::TResonanceSearch(TSearchStart start) : Start_(std::move(start)) {
  Start_.PredictedByte = std::clamp(Start_.PredictedByte, 0, HighestControlByte);
  Start_.SpanSteps = std::clamp(Start_.SpanSteps, 1, HighestControlByte);
  Start_.Settings.SettleMs = std::clamp(Start_.Settings.SettleMs, 0, MaxSearchSettleMs);
  Start_.Settings.ReadsPerProbe = std::clamp(Start_.Settings.ReadsPerProbe, 1, MaxReadsPerProbe);
  Low_ = High_ = Start_.PredictedByte;
  const auto bytes = static_cast<size_t>(HighestControlByte + 1);
  IndexOf_.assign(bytes, -1);
  HzOf_.assign(bytes, 0);
  ReadsOf_.assign(bytes, {});
  std::vector<std::pair<double, int32_t>> order;
  for (int32_t byte = 0; byte <= HighestControlByte; ++byte)
    if (const auto hz = Start_.ResonanceOf ? Start_.ResonanceOf(byte) : std::nullopt)
      order.emplace_back(*hz, byte);
  std::sort(order.begin(), order.end(), std::greater<>());
  for (const auto& [hz, byte] : order) {
    IndexOf_[static_cast<size_t>(byte)] = static_cast<int32_t>(Order_.size());
    HzOf_[static_cast<size_t>(byte)] = hz;
    Order_.push_back(byte);
  }
}

TSearchAction TResonanceSearch::Begin(TClock::time_point) {
  if (Phase_ != TPhase::Idle) return Do(TSearchStep::None);
  const int32_t predicted = Start_.PredictedByte;
  Low_ = std::max(0, predicted - Start_.SpanSteps);
  High_ = std::min(HighestControlByte, predicted + Start_.SpanSteps);
  bool any = false;
  for (int32_t byte = Low_; byte <= High_; ++byte) any = any || Resonates(byte);
  if (!any) return Finish(TSearchOutcome::NoClearPeak);
  // The sweep's first pass leaves gaps no wider than the curve's flanks stand out over the
  // receiver's own noise (some 25 bandwidths with band noise 20 dB over it).
  const int32_t near = Resonates(predicted) ? predicted : Order_.front();
  const auto index = static_cast<size_t>(IndexOf_[static_cast<size_t>(near)]);
  const size_t other = index + 1 < Order_.size() ? index + 1 : (index > 0 ? index - 1 : index);
  const double stepHz =
      std::abs(HzOf_[static_cast<size_t>(near)] - HzOf_[static_cast<size_t>(Order_[other])]);
  const double visibleHz = FlankBandwidths * BandwidthHz();
  if (stepHz > 0)
    Stride_ = static_cast<int32_t>(std::clamp(std::floor(visibleHz / stepHz), 1.0, 4.0));
  Phase_ = TPhase::CheckPtt;
  return Do(TSearchStep::ReadPtt);
}

TSearchAction TResonanceSearch::PttRead(TPtt ptt, TClock::time_point now) {
  switch (Phase_) {
    case TPhase::Idle:
    case TPhase::Done:
    case TPhase::AwaitPut:  // the write is under way; its result comes next
      return Do(TSearchStep::None);
    case TPhase::KeyedWait:
      return KeyedPtt(ptt, now);
    case TPhase::CheckPtt:
      if (ptt == TPtt::Unsupported || ptt == TPtt::Unknown) return Finish(TSearchOutcome::NoPtt);
      if (ptt == TPtt::On) return Keyed(now);
      Phase_ = TPhase::CheckMeter;
      return AskStrength(now);
    case TPhase::CheckMeter:
    case TPhase::PttBeforePut:
    case TPhase::Settle:
    case TPhase::Read:
      if (ptt != TPtt::Off) return Keyed(now);
      if (Phase_ != TPhase::PttBeforePut) return Do(TSearchStep::None);
      Phase_ = TPhase::AwaitPut;
      return Do(TSearchStep::PutByte, Target_);
  }
  return Do(TSearchStep::None);
}

TSearchAction TResonanceSearch::BytePut(bool sent, TClock::time_point now) {
  if (Phase_ != TPhase::AwaitPut) return Do(TSearchStep::None);
  if (!sent) return Finish(TSearchOutcome::PortFailed);
  // Set only after a successful write, so it names the last byte known to be on the line.
  LineByte_ = Target_;
  // Probing_ is false when this write put the predicted byte back; the outcome was decided
  // beforehand.
  if (!Probing_) return Finish(PutOutcome_);
  Phase_ = TPhase::Settle;
  SettledAt_ = now + std::chrono::milliseconds(Start_.Settings.SettleMs);
  return WaitUntil(SettledAt_);
}

TSearchAction TResonanceSearch::Waited(TClock::time_point now) {
  if (Phase_ == TPhase::KeyedWait) return Do(TSearchStep::ReadPtt);
  if (Phase_ != TPhase::Settle) return Do(TSearchStep::None);
  // A timer may wake early; a reading before the AGC has settled shows the previous byte.
  if (now < SettledAt_) return WaitUntil(SettledAt_);
  Phase_ = TPhase::Read;
  Reads_.clear();
  return AskStrength(now);
}

TSearchAction TResonanceSearch::StrengthRead(std::optional<double> db, TClock::time_point now) {
  if (Phase_ == TPhase::CheckMeter) {
    if (!db) return Finish(TSearchOutcome::NoSMeter);
    NoteRead(*db, now);
    Reads_.push_back(*db);
    // A meter slow to answer is learnt from fewer reads: each costs what a probe's would.
    const size_t wanted = AnswerMs_.front() >= SlowAnswerMs ? StartReads - 1 : StartReads;
    if (Reads_.size() < wanted) return AskStrength(now);
    Accept(Reads_);  // the spread of the meter at rest
    Reads_.clear();
    return NextProbe();
  }
  if (Phase_ != TPhase::Read) return Do(TSearchStep::None);
  if (!db) return Restore(TSearchOutcome::NoSMeter);
  NoteRead(*db, now);
  Reads_.push_back(*db);
  if (std::cmp_less(Reads_.size(), ReadsWanted())) return AskStrength(now);
  return EndVisit();
}

// Ends at once and asks for no further write, whichever byte is on the line.
TSearchAction TResonanceSearch::RigLost() {
  return Finished() ? Do(TSearchStep::None) : Finish(TSearchOutcome::RigLost);
}

TSearchAction TResonanceSearch::Stop() {
  return Finished() ? Do(TSearchStep::None) : Finish(TSearchOutcome::Stopped);
}

TSearchAction TResonanceSearch::FrequencyRead(int64_t hz, TClock::time_point) {
  const int64_t off = hz > Start_.FrequencyHz ? hz - Start_.FrequencyHz : Start_.FrequencyHz - hz;
  if (Finished() || off <= MovedToleranceHz) return Do(TSearchStep::None);
  MovedToHz_ = hz;
  return Finish(TSearchOutcome::Moved);
}

TSearchAction TResonanceSearch::Interrupt() {
  return Finished() ? Do(TSearchStep::None) : Finish(TSearchOutcome::Interrupted);
}

double TResonanceSearch::Progress() const {
  if (Finished()) return 1;
  if (Phase_ == TPhase::Idle) return 0;
  // The probes still to come are not known; a search of a dozen probes is the common one.
  const auto done = static_cast<double>(Probes_.size());
  return std::min(Reread_ ? 0.95 : 0.9, done / (done + 4));
}

double TResonanceSearch::MeterNoiseDb() const {
  return Freedom_ > 0 ? std::sqrt(SquaresDb_ / Freedom_) : 0;
}

std::optional<std::chrono::milliseconds> TResonanceSearch::MeterAnswerTime() const {
  if (AnswerMs_.empty()) return std::nullopt;
  return std::chrono::milliseconds(std::llround(Median(AnswerMs_)));
}

bool TResonanceSearch::Resonates(int32_t byte) const {
  return byte >= 0 && byte <= HighestControlByte && IndexOf_[static_cast<size_t>(byte)] >= 0;
}

double TResonanceSearch::BandwidthHz() const {
  if (Start_.BandwidthHz > 0) return Start_.BandwidthHz;
  return static_cast<double>(Start_.FrequencyHz) / AssumedQ;
}

TSearchAction TResonanceSearch::AskStrength(TClock::time_point now) {
  AskedAt_ = now;
  return Do(TSearchStep::ReadStrength);
}

void TResonanceSearch::NoteRead(double db, TClock::time_point now) {
  AnswerMs_.push_back(std::chrono::duration<double, std::milli>(now - AskedAt_).count());
  Meter_.Note(db);
}

std::vector<double> TResonanceSearch::Kept(const std::vector<double>& reads) const {
  // A read that jumps from the others (a signal in the passband, a burst) does not count.
  const double middle = Median(reads);
  std::vector<double> kept;
  for (const double db : reads)
    if (std::abs(db - middle) <= JumpDb()) kept.push_back(db);
  return kept;
}

void TResonanceSearch::Accept(const std::vector<double>& reads) {
  if (reads.size() < 2) return;
  const double mean = Mean(reads);
  for (const double db : reads) SquaresDb_ += (db - mean) * (db - mean);
  Freedom_ += static_cast<int32_t>(reads.size()) - 1;
}

double TResonanceSearch::JumpDb() const {
  return std::max(2 * Meter_.Db(), 3.0) + 3 * MeterNoiseDb();
}

int32_t TResonanceSearch::ReadsWanted() const {
  const int32_t most = Start_.Settings.ReadsPerProbe;
  const bool steady = MeterNoiseDb() < 1e-9 && Meter_.Db() < CoarseMeterDb;
  // A coarse meter reads twice everywhere, so that a byte a step over the rest is not lost
  // to one reading dithered down.
  int32_t wanted = std::min(Meter_.Db() >= CoarseMeterDb ? 2 : 1, most);
  const std::optional<TLevel> best = BestLevel();
  const double first = Reads_.front();
  // Near the top the readings decide: read in full, through the quantisation.
  if (Reread_ || !best || first >= best->Db - ClearHeightDb - Tolerance()) {
    wanted = std::max(wanted, steady ? std::min(2, most) : most);
    if (!best && !Reread_) wanted = std::min(Meter_.Db() >= CoarseMeterDb ? 2 : 1, most);
  }
  // A reading far over anything seen, or reads that disagree, are read again before they
  // count: the median of three rejects one jump.
  const auto [low, high] = std::minmax_element(Reads_.begin(), Reads_.end());
  if ((best && first > best->Db + JumpDb()) || *high - *low > JumpDb())
    wanted =
        std::max<int32_t>(wanted, std::min<int32_t>(static_cast<int32_t>(Reads_.size()) + 1, 3));
  return wanted;
}

double TResonanceSearch::Tolerance() const { return std::max(Meter_.Db(), 2 * MeterNoiseDb()); }

TSearchAction TResonanceSearch::EndVisit() {
  const std::vector<double> kept = Kept(Reads_);
  Accept(kept);
  const double mean = Mean(kept);
  Probes_.push_back({Target_, HzOf_[static_cast<size_t>(Target_)], mean, Reread_,
                     static_cast<int32_t>(Reads_.size())});
  Reads_.clear();
  if (Reread_) return JudgeReread(kept);
  auto& reads = ReadsOf_[static_cast<size_t>(Target_)];
  if (Disputed_ == Target_) {
    // The third reading sides with the earlier or with the later one: a burst over one of
    // them is left out, a band that has changed keeps its newer level.
    const double before = LevelOf(Target_)->Db, later = Mean(DisputedReads_);
    if (std::abs(mean - later) < std::abs(mean - before)) reads = DisputedReads_;
    Disputed_.reset();
  } else if (Checking_ && !Agree(*LevelOf(Target_), mean, static_cast<int32_t>(kept.size()))) {
    // The rival read again disagrees with its reading before: a passing signal over one of the
    // two, or the band changed between them. A third reading, right away, says which.
    Checking_ = false;
    Disputed_ = Target_;
    DisputedReads_ = kept;
    return PutNext(Target_);
  }
  Checking_ = false;
  reads.insert(reads.end(), kept.begin(), kept.end());
  return NextProbe();
}

TSearchAction TResonanceSearch::NextProbe() {
  // Every byte is probed once but for the re-reads; this bound holds whatever the readings.
  if (std::cmp_greater(Probes_.size(), 2 * Order_.size() + 2 * MaxRejudges + 2))
    return Restore(TSearchOutcome::NoClearPeak);
  // Where the bank is known, its predicted byte and neighbours first.
  if (const std::optional<int32_t> known = KnownProbe()) return PutNext(*known);
  const std::optional<TRun> run = BestRun();
  const bool rejected = run && Rejected_ && InRun(*run, *Rejected_);
  if (run && !Flat() && !rejected) {
    // Where the curve through the readings puts its top, then the bytes either side of the
    // best, until the best is bounded by lower readings.
    if (const std::optional<int32_t> top = FitByte(); top && !Probed(*top)) return PutNext(*top);
    if (const std::optional<int32_t> open = Unbounded(*run)) return PutNext(*open);
    // A byte read nearly as loud, maybe at another moment of a fading band or under a passing
    // signal, is read again right before the best's re-read, so that the two compare as heard
    // at one time.
    const int32_t centre = Order_[RunCentre(*run)];
    if (const std::optional<int32_t> rival = Rival(*run); rival && CheckedFor_ != centre) {
      Checked_ = rival;
      CheckedFor_ = centre;
      Checking_ = true;
      return PutNext(*rival);
    }
    Reread_ = true;
    // After a rival's check the byte it was checked for is re-read, whatever the rival read and
    // whichever now stands best: the two then compare as heard one after the other, not the
    // rival now with the best as the band stood before.
    const bool owed = Checked_ && CheckedFor_ && InRun(*run, *CheckedFor_) &&
                      LastProbe(*CheckedFor_) < LastProbe(*Checked_);
    return PutNext(owed ? *CheckedFor_ : centre);
  }
  if (const std::optional<int32_t> next = SweepByte(Flat() && !rejected)) return PutNext(*next);
  // Nothing stands out in reach: no clear peak, the best as found for the record.
  if (run) {
    const int32_t centre = Order_[RunCentre(*run)];
    Peak_ = TSearchProbe{centre, HzOf_[static_cast<size_t>(centre)], LevelOf(centre)->Db, false,
                         LevelOf(centre)->Reads};
    if (const auto reference = Reference(*run)) MedianDb_ = reference->Db;
  }
  return Restore(TSearchOutcome::NoClearPeak);
}

TSearchAction TResonanceSearch::PutNext(int32_t byte) {
  Low_ = std::min(Low_, byte);
  High_ = std::max(High_, byte);
  Phase_ = TPhase::PttBeforePut;
  Target_ = byte;
  return Do(TSearchStep::ReadPtt);
}

TSearchAction TResonanceSearch::JudgeReread(const std::vector<double>& kept) {
  Reread_ = false;
  const int32_t byte = Target_;
  auto& reads = ReadsOf_[static_cast<size_t>(byte)];
  const TLevel before = *LevelOf(byte);
  const double again = Probes_.back().Db;
  // The confirmation must agree with the first reading within the meter's noise; if not,
  // the first was a burst or the band faded: the byte counts by its re-read alone.
  const bool agrees = Agree(before, again, static_cast<int32_t>(kept.size()));
  if (!agrees) reads.clear();
  reads.insert(reads.end(), kept.begin(), kept.end());
  if (agrees && byte == Start_.PredictedByte && KnownStandsClear()) {
    const TLevel level = *LevelOf(byte);
    const auto index = static_cast<size_t>(IndexOf_[static_cast<size_t>(byte)]);
    Peak_ = TSearchProbe{byte, HzOf_[static_cast<size_t>(byte)], level.Db, false, level.Reads};
    if (const auto reference = Reference({index, index})) MedianDb_ = reference->Db;
    return Finish(TSearchOutcome::ClearPeak);
  }
  const std::optional<TRun> run = BestRun();
  if (agrees && run && Order_[RunCentre(*run)] == byte) {
    const TLevel level = *LevelOf(byte);
    const std::optional<TLevel> reference = Reference(*run);
    Peak_ = TSearchProbe{byte, HzOf_[static_cast<size_t>(byte)], level.Db, false, level.Reads};
    MedianDb_ = reference ? std::optional(reference->Db) : std::nullopt;
    // Compared with the readings taken just before it (the bytes either side, as a fading band
    // stood then), the re-read still stands over them; where the meter's noise leaves that
    // open, another round reads both again and averages on.
    bool over = true, under = false;
    for (const std::optional<int32_t> side :
         {Beside(run->First, -1), Beside(run->Last, +1), Checked_}) {
      if (!side || !Probed(*side) || InRun(*run, *side)) continue;
      const TLevel beside = *LevelOf(*side);
      over = over && level.Db - beside.Db >= level.UncertaintyDb + beside.UncertaintyDb;
      under = under || again < beside.Db;
    }
    if (reference && over && StandsClear(level, *reference))
      return Finish(TSearchOutcome::ClearPeak);
    if (under || over || !reference)
      Rejected_ = byte;
    else
      CheckedFor_.reset();
  }
  if (++Rejudges_ > MaxRejudges) {
    if (!Peak_) Peak_ = TSearchProbe{byte, HzOf_[static_cast<size_t>(byte)], again, false, 0};
    return Restore(TSearchOutcome::NoClearPeak);
  }
  return NextProbe();
}

std::optional<double> TResonanceSearch::FitError(double centreHz) const {
  // The receiver's noise N and the band's P through the curve: N + P s(f), fitted by relative
  // error in power, which weighs the readings alike in dB.
  struct TPoint {
    double Db, Shape;
  };
  std::vector<TPoint> points;
  double aa = 0, ab = 0, bb = 0, a1 = 0, b1 = 0;
  for (const int32_t byte : Order_) {
    const auto level = LevelOf(byte);
    if (!level) continue;
    const double off = (HzOf_[static_cast<size_t>(byte)] - centreHz) / BandwidthHz();
    const double s = 1 / (1 + off * off / 2);
    points.push_back({level->Db, s});
    const double power = std::pow(10, level->Db / 10);
    const double a = 1 / power, b = s / power;
    aa += a * a, ab += a * b, bb += b * b, a1 += a, b1 += b;
  }
  if (points.size() < 3) return std::nullopt;
  const double det = aa * bb - ab * ab;
  double noise = det > 0 ? (a1 * bb - b1 * ab) / det : -1;
  double band = det > 0 ? (b1 * aa - a1 * ab) / det : -1;
  if (noise < 0 || band < 0) {
    // On a boundary: the band alone, or the receiver's noise alone.
    noise = 0, band = bb > 0 ? b1 / bb : 0;
    if (band <= 0) noise = aa > 0 ? a1 / aa : 0, band = 0;
  }
  double error = 0;
  for (const TPoint& point : points) {
    const double model = noise + band * point.Shape;
    const double off = model > 0 ? point.Db - 10 * std::log10(model) : 1e3;
    error += off * off;
  }
  return error / static_cast<double>(points.size());
}

std::optional<int32_t> TResonanceSearch::FitByte() const {
  const int32_t span = Start_.SpanSteps;
  std::optional<int32_t> bestByte;
  double bestError = 0;
  for (const int32_t byte : Order_) {
    if (byte < Low_ - span || byte > High_ + span) continue;
    const std::optional<double> error = FitError(HzOf_[static_cast<size_t>(byte)]);
    if (!error) return std::nullopt;
    if (!bestByte || *error < bestError - FitTieDb2 ||
        (std::abs(*error - bestError) <= FitTieDb2 && DistanceHz(byte) < DistanceHz(*bestByte))) {
      bestByte = byte;
      bestError = *error;
    }
  }
  return bestByte;
}

std::optional<int32_t> TResonanceSearch::SweepByte(bool mayGrow) {
  const size_t home = static_cast<size_t>(IndexOf_[static_cast<size_t>(
      Resonates(Start_.PredictedByte) ? Start_.PredictedByte : Order_.front())]);
  for (;;) {
    std::optional<int32_t> strided, any;
    for (int32_t byte = Low_; byte <= High_; ++byte) {
      if (!Resonates(byte) || Probed(byte)) continue;
      const auto index = static_cast<size_t>(IndexOf_[static_cast<size_t>(byte)]);
      const size_t apart = index > home ? index - home : home - index;
      const auto nearer = [&](const std::optional<int32_t>& than) {
        return !than || DistanceHz(byte) < DistanceHz(*than);
      };
      if (apart % static_cast<size_t>(Stride_) == 0 && nearer(strided)) strided = byte;
      if (nearer(any)) any = byte;
    }
    if (strided) return strided;
    if (any) return any;
    // Every reading in the window flat: the peak lies further off, up to the bank's reach.
    if (!mayGrow || Growths_ == MaxGrowths || (Low_ == 0 && High_ == HighestControlByte))
      return std::nullopt;
    ++Growths_;
    Low_ = std::max(0, Low_ - Start_.SpanSteps);
    High_ = std::min(HighestControlByte, High_ + Start_.SpanSteps);
  }
}

std::ptrdiff_t TResonanceSearch::LastProbe(int32_t byte) const {
  for (auto probe = Probes_.rbegin(); probe != Probes_.rend(); ++probe)
    if (probe->Byte == byte) return Probes_.rend() - probe - 1;
  return -1;
}

bool TResonanceSearch::Probed(int32_t byte) const {
  return !ReadsOf_[static_cast<size_t>(byte)].empty();
}

std::optional<int32_t> TResonanceSearch::Beside(size_t index, int step) const {
  if (step < 0 && index == 0) return std::nullopt;
  if (step > 0 && index + 1 >= Order_.size()) return std::nullopt;
  return Order_[step < 0 ? index - 1 : index + 1];
}

std::optional<int32_t> TResonanceSearch::Unbounded(const TRun& run) const {
  const int32_t centre = Order_[RunCentre(run)];
  for (const auto& [index, step] : {std::pair{run.First, -1}, std::pair{run.Last, +1}})
    if (const std::optional<int32_t> side = Beside(index, step); side && !Probed(*side))
      return side;
  // Bytes a few apart across a carry: their steps' tolerances may put them within a step of
  // the best, beside it in truth though not in the estimate.
  for (int32_t apart = 2; apart <= CarryReach; ++apart)
    for (const int32_t byte : {centre - apart, centre + apart}) {
      if (!Resonates(byte) || Probed(byte)) continue;
      const auto differ = static_cast<uint32_t>(byte ^ centre);
      if (apart - Start_.StepTolerance * differ < 1) return byte;
    }
  return std::nullopt;
}

std::optional<TResonanceSearch::TLevel> TResonanceSearch::LevelOf(int32_t byte) const {
  const auto& reads = ReadsOf_[static_cast<size_t>(byte)];
  if (reads.empty()) return std::nullopt;
  const auto n = static_cast<int32_t>(reads.size());
  return TLevel{Mean(reads), n, Uncertainty(n)};
}

std::optional<TResonanceSearch::TLevel> TResonanceSearch::BestLevel() const {
  std::optional<TLevel> best;
  for (const int32_t byte : Order_)
    if (const auto level = LevelOf(byte); level && (!best || level->Db > best->Db)) best = level;
  return best;
}

double TResonanceSearch::Uncertainty(int32_t reads, double spreads) const {
  const double step = Meter_.Db();
  // Too few repeated reads say nothing of the noise yet: the steps alone bound a level.
  const double noise = Freedom_ >= 3 ? MeterNoiseDb() : 0;
  // The mean of a quantising meter's reads is off the level by up to half a step where nothing
  // dithers it; noise dithers that bias away, all but gone at half a step (its first harmonic
  // falls as exp(-2 pi^2 noise^2 / step^2)), and then only the noise's own spread is left. The
  // two are independent: two bytes read steadily a step apart stand apart.
  const double bias =
      step > 0
          ? step / 2 *
                std::exp(-2 * std::numbers::pi * std::numbers::pi * noise * noise / (step * step))
          : 0;
  const double spread = spreads * noise / std::sqrt(std::max(1, reads));
  return std::sqrt(bias * bias + spread * spread);
}

bool TResonanceSearch::Ties(const TLevel& a, const TLevel& b) const {
  return std::abs(a.Db - b.Db) < std::max(a.UncertaintyDb + b.UncertaintyDb, 1e-9);
}

bool TResonanceSearch::Flat() const {
  const std::optional<TLevel> best = BestLevel();
  if (!best) return true;
  for (const int32_t byte : Order_)
    if (const auto level = LevelOf(byte); level && !Ties(*best, *level)) return false;
  return true;
}

std::optional<TResonanceSearch::TRun> TResonanceSearch::BestRun() const {
  const std::optional<TLevel> best = BestLevel();
  if (!best) return std::nullopt;
  const auto ties = [&](size_t i) {
    const auto level = LevelOf(Order_[i]);
    return level &&
           best->Db - level->Db < std::max(best->UncertaintyDb + level->UncertaintyDb, 1e-9);
  };
  std::optional<TRun> chosen;
  for (size_t i = 0; i < Order_.size(); ++i) {
    if (!ties(i)) continue;
    size_t end = i;
    while (end + 1 < Order_.size() && ties(end + 1)) ++end;
    // The widest run; of equal ones, the nearest the rig's frequency.
    const TRun run{i, end};
    const auto width = [](const TRun& r) { return r.Last - r.First; };
    if (!chosen || width(run) > width(*chosen) ||
        (width(run) == width(*chosen) &&
         DistanceHz(Order_[RunCentre(run)]) < DistanceHz(Order_[RunCentre(*chosen)])))
      chosen = run;
    i = end;
  }
  return chosen;
}

bool TResonanceSearch::InRun(const TRun& run, int32_t byte) const {
  const int32_t index = IndexOf_[static_cast<size_t>(byte)];
  return index >= static_cast<int32_t>(run.First) && index <= static_cast<int32_t>(run.Last);
}

size_t TResonanceSearch::RunCentre(const TRun& run) const {
  const auto hz = [&](size_t i) { return HzOf_[static_cast<size_t>(Order_[i])]; };
  const double middleHz = (hz(run.First) + hz(run.Last)) / 2;
  // Where the curve through all the readings puts its top, of the run's bytes: a coarse meter
  // reads a plateau over bytes it cannot tell apart, and the flanks say which lies at the top.
  // The fit counts only where the curve explains the readings within the meter's tolerance: a
  // plateau the curve cannot take says nothing of where its top lies.
  std::vector<double> errors;
  for (size_t i = run.First; i <= run.Last && run.First < run.Last; ++i)
    if (const std::optional<double> error = FitError(hz(i))) errors.push_back(*error);
  const double tolerance = Tolerance();
  if (!errors.empty() && *std::min_element(errors.begin(), errors.end()) > tolerance * tolerance)
    errors.clear();
  const auto error = [&](size_t i) { return errors.empty() ? 0 : errors[i - run.First]; };
  // Where the fit leaves it open, the middle of the plateau; of two equally central, the
  // louder, then the one nearer the rig's frequency (its estimate may be steps off, a reading
  // is not).
  const auto better = [&](size_t i, size_t than) {
    if (const double fits = error(i) - error(than); std::abs(fits) > FitTieDb2) return fits < 0;
    const double off = std::abs(hz(i) - middleHz), thanOff = std::abs(hz(than) - middleHz);
    if (std::abs(off - thanOff) > 1e-6) return off < thanOff;
    const double louder = LevelOf(Order_[i])->Db - LevelOf(Order_[than])->Db;
    if (std::abs(louder) > 1e-9) return louder > 0;
    return DistanceHz(Order_[i]) < DistanceHz(Order_[than]);
  };
  size_t centre = run.First;
  for (size_t i = run.First; i <= run.Last; ++i)
    if (better(i, centre)) centre = i;
  return centre;
}

std::optional<TResonanceSearch::TLevel> TResonanceSearch::Reference(const TRun& run) const {
  std::vector<double> others;
  int32_t reads = 0;
  for (size_t i = 0; i < Order_.size(); ++i) {
    if (i >= run.First && i <= run.Last) continue;
    if (const auto level = LevelOf(Order_[i])) others.push_back(level->Db), reads += level->Reads;
  }
  if (others.empty()) return std::nullopt;
  // The median of many bytes is surer than one byte's reading, but no surer than the steps.
  const double sure = Uncertainty(reads, 2.5);
  return TLevel{Median(others), reads, sure};
}

bool TResonanceSearch::StandsClear(const TLevel& peak, const TLevel& reference) const {
  const double height = peak.Db - reference.Db;
  return height >= ClearHeightDb && height > peak.UncertaintyDb + reference.UncertaintyDb;
}

bool TResonanceSearch::Agree(const TLevel& before, double db, int32_t reads) const {
  return std::abs(db - before.Db) <= before.UncertaintyDb + Uncertainty(reads) + Tolerance();
}

bool TResonanceSearch::Known() const { return Start_.SpanSteps == 1; }

bool TResonanceSearch::Over(const TLevel& a, const TLevel& b) const {
  return a.Db - b.Db >= std::max(a.UncertaintyDb + b.UncertaintyDb, 1e-9);
}

std::pair<std::optional<int32_t>, std::optional<int32_t>> TResonanceSearch::KnownSides() const {
  const int32_t predicted = Start_.PredictedByte;
  if (!Known() || !Resonates(predicted)) return {};
  const auto index = static_cast<size_t>(IndexOf_[static_cast<size_t>(predicted)]);
  std::optional<int32_t> near = Beside(index, -1), far = Beside(index, +1);
  if (!near || (far && DistanceHz(*far) < DistanceHz(*near))) std::swap(near, far);
  return {near, far};
}

bool TResonanceSearch::KnownOnly() const {
  const auto [near, far] = KnownSides();
  if (!near || Rejudges_ > 0) return false;
  return std::all_of(Probes_.begin(), Probes_.end(), [&, near = near, far = far](const auto& p) {
    return p.Byte == Start_.PredictedByte || p.Byte == near || p.Byte == far;
  });
}

std::optional<int32_t> TResonanceSearch::KnownProbe() {
  // Once the readings have disagreed with the knowledge, the search is the general one.
  if (!KnownOnly()) return std::nullopt;
  const auto [near, far] = KnownSides();
  const int32_t predicted = Start_.PredictedByte;
  if (!Probed(predicted)) return predicted;
  if (!Probed(*near)) return *near;
  // The two tie: the frequency lies midway between their resonances, where either serves and
  // the knowledge's is the nearer; the far neighbour says whether the curve's top lies there.
  if (far && !Probed(*far) && Ties(*LevelOf(predicted), *LevelOf(*near))) return *far;
  if (!KnownStandsClear()) return std::nullopt;
  Reread_ = true;  // what the readings say, the re-read confirms
  return predicted;
}

bool TResonanceSearch::KnownStandsClear() const {
  if (!KnownOnly()) return false;
  const auto [near, far] = KnownSides();
  const int32_t predicted = Start_.PredictedByte;
  if (!Probed(*near)) return false;
  const TLevel at = *LevelOf(predicted), beside = *LevelOf(*near);
  // The predicted byte over the neighbour nearer the frequency: its resonance is the nearer,
  // as the knowledge says. Or the two tie, and the far neighbour reads lower than both: the
  // curve's top lies between them, not on a flat band.
  if (far && Probed(*far) && !Over(at, *LevelOf(*far))) return false;
  if (Over(at, beside)) return true;
  return Ties(at, beside) && far && Probed(*far) && Over(beside, *LevelOf(*far));
}

std::optional<int32_t> TResonanceSearch::Rival(const TRun& run) const {
  const size_t centre = RunCentre(run);
  const TLevel peak = *LevelOf(Order_[centre]);
  std::optional<int32_t> rival;
  // A byte the run ties with counts too: which of the two is louder rests on readings
  // taken at different moments.
  for (size_t i = 0; i < Order_.size(); ++i) {
    if (i == centre) continue;
    const auto level = LevelOf(Order_[i]);
    if (level && level->Db >= peak.Db - ClearHeightDb - Tolerance() &&
        (!rival || level->Db > LevelOf(*rival)->Db))
      rival = Order_[i];
  }
  // Read right before, it already compares as heard at one time.
  if (rival && !Probes_.empty() && Probes_.back().Byte == *rival) rival.reset();
  return rival;
}

double TResonanceSearch::DistanceHz(int32_t byte) const {
  return std::abs(HzOf_[static_cast<size_t>(byte)] - static_cast<double>(Start_.FrequencyHz));
}

TSearchAction TResonanceSearch::Restore(TSearchOutcome outcome) {
  // Nothing moved, or the predicted byte is on the line already.
  if (!LineByte_ || *LineByte_ == Start_.PredictedByte) return Finish(outcome);
  // Makes BytePut finish with the stored outcome instead of settling and reading again.
  Probing_ = false;
  PutOutcome_ = outcome;
  return PutNext(Start_.PredictedByte);
}

TSearchAction TResonanceSearch::Keyed(TClock::time_point now) {
  if (!LineByte_ || *LineByte_ == Start_.PredictedByte) return Finish(TSearchOutcome::Keyed);
  Phase_ = TPhase::KeyedWait;
  Probing_ = false;
  PutOutcome_ = TSearchOutcome::Keyed;
  Target_ = Start_.PredictedByte;
  return WaitUntil(ReceiveWait_.Begin(now));
}

TSearchAction TResonanceSearch::KeyedPtt(TPtt ptt, TClock::time_point now) {
  const TReceiveWait::TNext next =
      ReceiveWait_.Read(ptt, now, std::chrono::milliseconds(Start_.Settings.SettleMs));
  if (const auto* again = std::get_if<TReceiveWait::TAskAgain>(&next)) return WaitUntil(again->At);
  if (std::holds_alternative<TReceiveWait::TGaveUp>(next))
    return Finish(TSearchOutcome::KeyedTooLong);
  // This very reading is the one right before the write.
  Phase_ = TPhase::AwaitPut;
  return Do(TSearchStep::PutByte, Target_);
}

TSearchAction TResonanceSearch::Finish(TSearchOutcome outcome) {
  // After this, late reports of the PTT, a write, a wait or a strength get the action None.
  Phase_ = TPhase::Done;
  Outcome_ = outcome;
  return Do(TSearchStep::Finished);
}

}  // namespace zetl
