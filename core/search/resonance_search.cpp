#include "resonance_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "tuning_readout.h"

namespace zetl {

namespace {

constexpr double InductanceErrorCovered = 0.05;
constexpr double FixedCapacitanceCoveredF = 10e-12;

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
  if (!(frequencyHz > 0 && inductanceH > 0)) return MinSearchSpan;
  const double omega = 2 * std::numbers::pi * frequencyHz;
  const double capacitance = 1 / (omega * omega * inductanceH);
  // An inductance 5 % low needs the larger change: C / 0.95 - C.
  const double change =
      capacitance * (1 / (1 - InductanceErrorCovered) - 1) + FixedCapacitanceCoveredF;
  const double steps = std::ceil(change / BankStepF);
  if (!std::isfinite(steps)) return HighestControlByte;
  return static_cast<int32_t>(std::clamp<double>(steps, MinSearchSpan, HighestControlByte));
}

int32_t CalibratedSearchSpan(double uncertaintySteps, int32_t modelSpan) {
  const int32_t widest = std::max(modelSpan, MinSearchSpan);
  const double steps = std::ceil(3 * uncertaintySteps + 0.5);
  if (!(steps < widest)) return widest;  // NaN too
  return std::max(static_cast<int32_t>(steps), MinSearchSpan);
}

int32_t CalibratedSearchSpan(const TCalibrationFit& fit, double frequencyHz) {
  const int32_t modelSpan = DefaultSearchSpan(frequencyHz, fit.InductanceH);
  // Where the points do not pin the loop the byte is the model's, and so is its play.
  if (!fit.StepsF || CalibratedByte(fit, frequencyHz).BesideTheModel) return modelSpan;
  return CalibratedSearchSpan(FitUncertaintySteps(fit, frequencyHz).value_or(HighestControlByte),
                              modelSpan);
}

TResonanceSearch::TResonanceSearch(TSearchStart start) : Start_(std::move(start)) {
  Start_.PredictedByte = std::clamp(Start_.PredictedByte, 0, HighestControlByte);
  Start_.SpanSteps = std::clamp(Start_.SpanSteps, 1, HighestControlByte);
  Start_.Settings.SettleMs = std::clamp(Start_.Settings.SettleMs, 0, MaxSearchSettleMs);
  Start_.Settings.ReadsPerProbe = std::clamp(Start_.Settings.ReadsPerProbe, 1, MaxReadsPerProbe);
  Low_ = High_ = Start_.PredictedByte;
}

TSearchAction TResonanceSearch::Begin(TClock::time_point) {
  if (Phase_ != TPhase::Idle) return Do(TSearchStep::None);
  const int32_t predicted = Start_.PredictedByte;
  AddBlock(std::max(0, predicted - Start_.SpanSteps),
           std::min(HighestControlByte, predicted + Start_.SpanSteps));
  if (Queue_.empty()) return Finish(TSearchOutcome::NoClearPeak);
  ++Planned_;  // the re-read, or the predicted byte put back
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
      return Do(TSearchStep::ReadStrength);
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
  LineByte_ = Target_;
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
  return Do(TSearchStep::ReadStrength);
}

TSearchAction TResonanceSearch::StrengthRead(std::optional<double> db, TClock::time_point) {
  if (Phase_ == TPhase::CheckMeter) {
    if (!db) return Finish(TSearchOutcome::NoSMeter);
    Meter_.Note(*db);
    return NextProbe();
  }
  if (Phase_ != TPhase::Read) return Do(TSearchStep::None);
  if (!db) return Restore(TSearchOutcome::NoSMeter);
  Meter_.Note(*db);
  Reads_.push_back(*db);
  if (std::cmp_less(Reads_.size(), Start_.Settings.ReadsPerProbe))
    return Do(TSearchStep::ReadStrength);
  Probes_.push_back(
      {Target_, Start_.ResonanceOf(Target_).value_or(0), Median(std::move(Reads_)), Reread_});
  Reads_.clear();
  return Reread_ ? JudgeReread() : NextProbe();
}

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
  if (Planned_ == 0) return 0;
  return std::min(0.99, static_cast<double>(Probes_.size()) / Planned_);
}

void TResonanceSearch::AddBlock(int32_t from, int32_t to) {
  std::vector<std::pair<double, int32_t>> block;
  for (int32_t byte = from; byte <= to; ++byte)
    if (const auto hz = Start_.ResonanceOf(byte)) block.emplace_back(*hz, byte);
  // Highest resonance first: the sweep runs one way through the band noise.
  std::sort(block.begin(), block.end(), std::greater<>());
  for (const auto& [hz, byte] : block) Queue_.push_back(byte);
  Planned_ += static_cast<int32_t>(block.size());
  Low_ = std::min(Low_, from);
  High_ = std::max(High_, to);
}

TSearchAction TResonanceSearch::NextProbe() {
  if (Queue_.empty()) return JudgeWindow();
  const int32_t byte = Queue_.front();
  Queue_.erase(Queue_.begin());
  return PutNext(byte);
}

TSearchAction TResonanceSearch::PutNext(int32_t byte) {
  Phase_ = TPhase::PttBeforePut;
  Target_ = byte;
  return Do(TSearchStep::ReadPtt);
}

TSearchAction TResonanceSearch::JudgeWindow() {
  std::vector<TSearchProbe> window;
  for (const TSearchProbe& probe : Probes_)
    if (!probe.Reread) window.push_back(probe);
  std::stable_sort(window.begin(), window.end(),
                   [](const auto& a, const auto& b) { return a.ResonanceHz > b.ResonanceHz; });
  std::vector<double> readings;
  for (const TSearchProbe& probe : window) readings.push_back(probe.Db);
  MedianDb_ = Median(readings);
  const double best = *std::max_element(readings.begin(), readings.end());

  const auto [first, last] = BestPlateau(window, best);
  Peak_ = PlateauCentre(window, first, last);

  const bool growLow = window[first].Byte == Low_ || window[last].Byte == Low_;
  const bool growHigh = window[first].Byte == High_ || window[last].Byte == High_;
  const bool canGrow = (growLow && Low_ > 0) || (growHigh && High_ < HighestControlByte);
  if (canGrow && StandsClear(best)) {
    // The peak may lie beyond the window: look further that way.
    if (Growths_ == MaxGrowths) return Restore(TSearchOutcome::NoClearPeak);
    ++Growths_;
    if (growLow && Low_ > 0) AddBlock(std::max(0, Low_ - Start_.SpanSteps), Low_ - 1);
    if (growHigh && High_ < HighestControlByte)
      AddBlock(High_ + 1, std::min(HighestControlByte, High_ + Start_.SpanSteps));
    return NextProbe();
  }
  if (!StandsClear(Peak_->Db)) return Restore(TSearchOutcome::NoClearPeak);
  Reread_ = true;
  return PutNext(Peak_->Byte);
}

TSearchAction TResonanceSearch::JudgeReread() {
  return StandsClear(Probes_.back().Db) ? Finish(TSearchOutcome::ClearPeak)
                                        : Restore(TSearchOutcome::NoClearPeak);
}

std::pair<size_t, size_t> TResonanceSearch::BestPlateau(const std::vector<TSearchProbe>& window,
                                                        double best) const {
  // Readings less than one meter step apart cannot be told apart.
  const double tolerance = std::max(Meter_.Db(), 1e-9);
  const auto ties = [&](size_t i) { return best - window[i].Db < tolerance; };
  std::pair<size_t, size_t> chosen{0, 0};
  bool found = false;
  for (size_t i = 0; i < window.size(); ++i) {
    if (!ties(i)) continue;
    size_t end = i;
    while (end + 1 < window.size() && ties(end + 1)) ++end;
    // The widest plateau; of equal ones, the nearest the rig's frequency.
    const auto width = [](const auto& run) { return run.second - run.first; };
    const std::pair<size_t, size_t> run{i, end};
    if (!found || width(run) > width(chosen) ||
        (width(run) == width(chosen) &&
         DistanceHz(PlateauCentre(window, i, end)) <
             DistanceHz(PlateauCentre(window, chosen.first, chosen.second))))
      chosen = run;
    found = true;
    i = end;
  }
  return chosen;
}

TSearchProbe TResonanceSearch::PlateauCentre(const std::vector<TSearchProbe>& window, size_t first,
                                             size_t last) const {
  const double middleHz = (window[first].ResonanceHz + window[last].ResonanceHz) / 2;
  size_t centre = first;
  for (size_t i = first; i <= last; ++i) {
    const double off = std::abs(window[i].ResonanceHz - middleHz);
    const double best = std::abs(window[centre].ResonanceHz - middleHz);
    // Two equally central: the one nearer the rig's frequency.
    if (off < best - 1e-6 ||
        (std::abs(off - best) <= 1e-6 && DistanceHz(window[i]) < DistanceHz(window[centre])))
      centre = i;
  }
  return window[centre];
}

double TResonanceSearch::DistanceHz(const TSearchProbe& probe) const {
  return std::abs(probe.ResonanceHz - static_cast<double>(Start_.FrequencyHz));
}

TSearchAction TResonanceSearch::Restore(TSearchOutcome outcome) {
  // Nothing moved, or the predicted byte is on the line already.
  if (!LineByte_ || *LineByte_ == Start_.PredictedByte) return Finish(outcome);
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
  Phase_ = TPhase::Done;
  Outcome_ = outcome;
  return Do(TSearchStep::Finished);
}

bool TResonanceSearch::StandsClear(double db) const {
  const double height = db - MedianDb_.value_or(db);
  return height >= ClearHeightDb && height > Meter_.Db();
}

}  // namespace zetl
