#include "bank_sweep.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

#include "tuning.h"

namespace zetl {

namespace {

// What the bank may be off its nominal steps once one byte is measured: each step within 5 %,
// 1 pF of stray per relay, and the fixed capacitance within 10 pF (the search's cover).
constexpr double StepToleranceCovered = 0.05;
constexpr double StrayCoveredF = 1e-12;
constexpr double FixedCapacitanceCoveredF = 10e-12;
constexpr double AnchoredMargin = 1.5;

using TUnknowns = std::array<double, BankUnknowns>;

TUnknowns BitsOf(int32_t byte) {
  TUnknowns row{};
  row[0] = 1;
  for (int32_t k = 0; k < BankStepCount; ++k) row[static_cast<size_t>(k + 1)] = (byte >> k) & 1;
  return row;
}

// Rows kept in echelon form: a row that adds nothing reduces to zero against them.
class TRank {
 public:
  bool Adds(int32_t byte) {
    TUnknowns row = BitsOf(byte);
    for (const auto& [pivot, basis] : Rows_) {
      const double factor = row[pivot] / basis[pivot];
      for (size_t i = 0; i < row.size(); ++i) row[i] -= factor * basis[i];
    }
    for (size_t i = 0; i < row.size(); ++i)
      if (std::abs(row[i]) > 1e-9) {
        Rows_.emplace_back(i, row);
        return true;
      }
    return false;
  }
  bool Full() const { return Rows_.size() == BankUnknowns; }

 private:
  std::vector<std::pair<size_t, TUnknowns>> Rows_;
};

TSweepAction Do(TSweepStep step) { return {step, 0, 0, false, {}}; }
TSweepAction Put(int32_t byte) { return {TSweepStep::PutByte, byte, 0, false, {}}; }
TSweepAction SetTo(int64_t hz, bool restoring) {
  return {TSweepStep::SetFrequency, 0, hz, restoring, {}};
}
TSweepAction WaitUntil(TSweepAction::TClock::time_point until) {
  return {TSweepStep::Wait, 0, 0, false, until};
}

// How far the loop's curve falls from its top at offsetHz, in dB: 4 / (4 + x^2) with x the
// detuning, 0.707 at the edge of the 2:1 SWR bandwidth.
double LoopDropDb(double offsetHz, double bandwidthHz) {
  const double ratio = offsetHz / bandwidthHz;
  return 10 * std::log10(1 + 0.5 * ratio * ratio);
}

// Each byte's hertz per step at its expected resonance, from its neighbours.
std::optional<double> HertzPerStep(const TResonanceOfByte& resonanceOf, int32_t byte) {
  const auto below = resonanceOf(std::max(0, byte - 1));
  const auto above = resonanceOf(std::min(HighestControlByte, byte + 1));
  const int32_t steps = std::min(HighestControlByte, byte + 1) - std::max(0, byte - 1);
  if (!below || !above || steps == 0) return std::nullopt;
  return std::abs(*below - *above) / steps;
}

struct TParabola {
  double CentreHz = 0;
  double UncertaintyHz = 0;
  double WorstResidualDb = 0;
};

// y = a + b x + c x^2 by least squares over the top of a sweep, with x in units of the sweep's
// half-width; none when the top does not curve down or its centre lies outside the readings.
// The centre's uncertainty from the fit's covariance, its residuals no smaller than the
// meter's quantisation.
std::optional<TParabola> FitTop(const std::vector<std::pair<double, double>>& points,
                                double stepDb) {
  if (points.size() < 5) return std::nullopt;
  const double lowHz = points.front().first, highHz = points.back().first;
  const double mid = (lowHz + highHz) / 2, half = (highHz - lowHz) / 2;
  if (!(half > 0)) return std::nullopt;
  std::array<double, 5> sx{};  // sums of x^0..x^4
  std::array<double, 3> sy{};  // sums of y x^0..x^2
  for (const auto& [hz, db] : points) {
    const double x = (hz - mid) / half;
    double power = 1;
    for (size_t i = 0; i < sx.size(); ++i, power *= x) {
      sx[i] += power;
      if (i < sy.size()) sy[i] += db * power;
    }
  }
  // The normal matrix and its inverse by cofactors: it is 3 x 3 and well conditioned here.
  const std::array<std::array<double, 3>, 3> m{
      {{sx[0], sx[1], sx[2]}, {sx[1], sx[2], sx[3]}, {sx[2], sx[3], sx[4]}}};
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (!(std::abs(det) > 1e-12)) return std::nullopt;
  std::array<std::array<double, 3>, 3> inv{};
  for (size_t r = 0; r < 3; ++r)
    for (size_t c = 0; c < 3; ++c) {
      const size_t r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  std::array<double, 3> coef{};
  for (size_t r = 0; r < 3; ++r)
    for (size_t c = 0; c < 3; ++c) coef[r] += inv[r][c] * sy[c];
  const double b = coef[1], c = coef[2];
  if (!(c < 0)) return std::nullopt;
  const double x0 = -b / (2 * c);
  if (!(x0 >= -1 && x0 <= 1)) return std::nullopt;

  double squares = 0, worst = 0;
  for (const auto& [hz, db] : points) {
    const double x = (hz - mid) / half;
    const double residual = db - (coef[0] + b * x + c * x * x);
    squares += residual * residual;
    worst = std::max(worst, std::abs(residual));
  }
  const double variance =
      std::max(squares / static_cast<double>(points.size() - 3), stepDb * stepDb / 12);
  // x0 = -b / 2c: its gradient in b and c.
  const double gb = -1 / (2 * c), gc = b / (2 * c * c);
  const double x0Variance =
      variance * (gb * gb * inv[1][1] + gc * gc * inv[2][2] + 2 * gb * gc * inv[1][2]);
  return TParabola{mid + x0 * half, std::sqrt(std::max(0.0, x0Variance)) * half, worst};
}

}  // namespace

int32_t BankToleranceSteps(int32_t byte) {
  const double bank = BankCapacitanceF(byte, std::nullopt);
  const double relays = std::popcount(static_cast<uint32_t>(byte));
  return static_cast<int32_t>(
      std::ceil((StepToleranceCovered * bank + relays * StrayCoveredF) / BankStepF));
}

bool BytesPinEveryStep(std::span<const int32_t> bytes) {
  TRank rank;
  for (const int32_t byte : bytes) rank.Adds(byte);
  return rank.Full();
}

TSweepPlan PlanBankSweep(const TSweepPlanInput& input) {
  TSweepPlan plan;
  std::array<std::optional<double>, HighestControlByte + 1> expected{};
  std::vector<int32_t> inRange;
  double lowest = input.ToHz, highest = input.FromHz;
  for (int32_t byte = 0; byte <= HighestControlByte; ++byte) {
    const auto hz = input.ResonanceOf(byte);
    if (!hz || *hz < input.FromHz || *hz > input.ToHz) continue;
    expected[static_cast<size_t>(byte)] = hz;
    inRange.push_back(byte);
    lowest = std::min(lowest, *hz);
    highest = std::max(highest, *hz);
  }
  const auto in = [&](int32_t byte) { return expected[static_cast<size_t>(byte)].has_value(); };
  const double middle = std::sqrt(lowest * highest);
  const auto offMiddle = [&](int32_t byte) {
    return std::abs(std::log(*expected[static_cast<size_t>(byte)] / middle));
  };
  const auto neighbours = [&](int32_t byte) {
    int32_t count = 0;
    for (int32_t k = 0; k < BankStepCount; ++k) count += in(byte ^ (1 << k));
    return count;
  };
  // How far the base or a neighbour in the range lies from the middle, by ratio: the least
  // keeps every sweep away from the range's ends, where a step moves the resonance most.
  const auto reach = [&](int32_t byte) {
    double farthest = offMiddle(byte);
    for (int32_t k = 0; k < BankStepCount; ++k)
      if (in(byte ^ (1 << k))) farthest = std::max(farthest, offMiddle(byte ^ (1 << k)));
    return farthest;
  };

  std::vector<int32_t> bytes;
  if (!inRange.empty()) {
    const int32_t base = *std::min_element(inRange.begin(), inRange.end(), [&](auto a, auto b) {
      const int32_t na = neighbours(a), nb = neighbours(b);
      return na != nb ? na > nb : reach(a) < reach(b);
    });
    TRank rank;
    rank.Adds(base);
    bytes.push_back(base);
    for (int32_t k = 0; k < BankStepCount; ++k)
      if (const int32_t neighbour = base ^ (1 << k); in(neighbour) && rank.Adds(neighbour))
        bytes.push_back(neighbour);
    // Where a neighbour lies outside the range, the nearest bytes to the base that add what
    // is missing.
    std::vector<int32_t> rest = inRange;
    std::stable_sort(rest.begin(), rest.end(), [&](auto a, auto b) {
      const int da = std::popcount(static_cast<uint32_t>(a ^ base));
      const int db = std::popcount(static_cast<uint32_t>(b ^ base));
      return da != db ? da < db : offMiddle(a) < offMiddle(b);
    });
    for (const int32_t byte : rest) {
      if (rank.Full()) break;
      if (rank.Adds(byte)) bytes.push_back(byte);
    }
    plan.PinsEveryStep = rank.Full();
  }
  for (int32_t k = 0; k < BankStepCount; ++k) {
    const bool varied = std::any_of(bytes.begin(), bytes.end(),
                                    [&](int32_t b) { return ((b ^ bytes.front()) >> k) & 1; });
    if (!varied) plan.UnvariedSteps.push_back(k);
  }
  for (const int32_t byte : bytes) {
    const double hz = *expected[static_cast<size_t>(byte)];
    const double bandwidth = input.BandwidthAt(hz);
    const double perStep = HertzPerStep(input.ResonanceOf, byte).value_or(0);
    const double span =
        std::max(input.SpanStepsAt(byte, hz) * perStep, TBankSweep::MinSpanBandwidths * bandwidth);
    plan.Targets.push_back({byte, hz, span, bandwidth});
  }
  return plan;
}

TBankSweep::TBankSweep(TBankSweepStart start) : Start_(std::move(start)) {
  Start_.SettleMs = std::clamp(Start_.SettleMs, 0, MaxSearchSettleMs);
}

TSweepAction TBankSweep::Begin(TClock::time_point) {
  if (Phase_ != TPhase::Idle) return Do(TSweepStep::None);
  if (Start_.Targets.empty()) return Finish(TSweepOutcome::TooFewPeaks);
  Phase_ = TPhase::CheckPtt;
  return Do(TSweepStep::ReadPtt);
}

TSweepAction TBankSweep::PttRead(TPtt ptt, TClock::time_point now) {
  switch (Phase_) {
    case TPhase::Idle:
    case TPhase::Done:
    case TPhase::AwaitPut:  // the write is under way; its result comes next
      return Do(TSweepStep::None);
    case TPhase::KeyedWait:
      return KeyedPtt(ptt, now);
    case TPhase::CheckPtt:
      if (ptt == TPtt::Unsupported || ptt == TPtt::Unknown) return Finish(TSweepOutcome::NoPtt);
      if (ptt == TPtt::On) return Keyed(now);
      Phase_ = TPhase::CheckMeter;
      return Do(TSweepStep::ReadStrength);
    case TPhase::PttBeforeSet:
      if (ptt != TPtt::Off) return Keyed(now);
      Phase_ = TPhase::AwaitFrequency;
      ++SetsUnanswered_;
      return SetTo(Start_.FrequencyHz, true);
    case TPhase::CheckMeter:
    case TPhase::PttBeforePut:
    case TPhase::AwaitFrequency:
    case TPhase::Settle:
    case TPhase::Read:
      if (ptt != TPtt::Off) return Keyed(now);
      if (Phase_ != TPhase::PttBeforePut) return Do(TSweepStep::None);
      Phase_ = TPhase::AwaitPut;
      return Put(PutTarget_);
  }
  return Do(TSweepStep::None);
}

TSweepAction TBankSweep::BytePut(bool sent, TClock::time_point now) {
  if (Phase_ != TPhase::AwaitPut) return Do(TSweepStep::None);
  if (!sent) {
    if (Ending_) return Finish(TSweepOutcome::PortFailed);
    return Restore(TSweepOutcome::PortFailed);
  }
  LineByte_ = PutTarget_;
  if (Ending_) return RestoreNext();
  return StartPass(TPass::Coarse, now);
}

TSweepAction TBankSweep::FrequencySet(bool took, TClock::time_point now) {
  // The replies come in the order the sets were asked: while a later set is unanswered, this
  // one answers a set the sweep has left behind (a stop came while it was under way), and
  // taking it for the set back would end with the rig still off its frequency.
  if (SetsUnanswered_ > 0) --SetsUnanswered_;
  if (SetsUnanswered_ > 0 || Phase_ != TPhase::AwaitFrequency) return Do(TSweepStep::None);
  if (Ending_) {
    FrequencyBack_ = took;
    RestoreTried_ = true;
    return RestoreNext();
  }
  if (!took) return Skip(TSweepSkip::FrequencyRefused, now);
  // The jump to a pass's start waits for the AGC to settle; each step after it, its dwell
  // from the moment it was asked for.
  Phase_ = TPhase::Settle;
  if (Point_ == 1) {
    SettledAt_ = now + std::chrono::milliseconds(Start_.SettleMs);
    return WaitUntil(SettledAt_);
  }
  SettledAt_ = SetAt_ + std::chrono::microseconds(
                            static_cast<int64_t>(DwellOfSettle * Start_.SettleMs * 1000));
  if (now >= SettledAt_) return Waited(now);
  return WaitUntil(SettledAt_);
}

TSweepAction TBankSweep::Waited(TClock::time_point now) {
  if (Phase_ == TPhase::KeyedWait) return Do(TSweepStep::ReadPtt);
  if (Phase_ != TPhase::Settle) return Do(TSweepStep::None);
  // A timer may wake early; a reading before the AGC has settled shows the previous state.
  if (now < SettledAt_) return WaitUntil(SettledAt_);
  Phase_ = TPhase::Read;
  return Do(TSweepStep::ReadStrength);
}

TSweepAction TBankSweep::StrengthRead(std::optional<double> db, TClock::time_point now) {
  if (Phase_ == TPhase::CheckMeter) {
    if (!db) return Finish(TSweepOutcome::NoSMeter);
    Meter_.Note(*db);
    return NextTarget(now);
  }
  if (Phase_ != TPhase::Read) return Do(TSweepStep::None);
  if (!db) return Restore(TSweepOutcome::NoSMeter);
  Meter_.Note(*db);
  ++ReadsTaken_;
  ++Result_.Reads;
  std::vector<TReading>& pass = Pass_ == TPass::Coarse     ? Coarse_
                                : Pass_ == TPass::FineDown ? Down_
                                                           : Up_;
  pass.push_back({Frequencies_[Point_ - 1], *db});
  if (Pass_ == TPass::Coarse && Growths_ == 0 && PassedThePeak()) return EndPass(now);
  return SetNext(now);
}

bool TBankSweep::PassedThePeak() const {
  // The loop's curve falls on from its top: two readings well below a clear top, after it.
  const std::vector<TReading>& r = Coarse_;
  if (r.size() < 5) return false;
  const auto top = std::max_element(r.begin(), r.end(),
                                    [](const auto& a, const auto& b) { return a.Db < b.Db; });
  const double fallen = std::max(PassedFallDb, ClearHeightDb + 2 * Meter_.Db());
  const double start = (r[0].Db + r[1].Db) / 2;
  return top - r.begin() >= 2 && r.end() - top >= 3 && top->Db - start >= fallen &&
         top->Db - r[r.size() - 1].Db >= fallen && top->Db - r[r.size() - 2].Db >= fallen;
}

TSweepAction TBankSweep::RigLost() {
  return Finished() ? Do(TSweepStep::None) : Finish(TSweepOutcome::RigLost);
}

TSweepAction TBankSweep::Stop(TClock::time_point) {
  // Putting back is under way already, or waits for receive.
  if (Finished() || Ending_) return Do(TSweepStep::None);
  return Restore(TSweepOutcome::Stopped);
}

std::vector<TMeasuredResonance> TBankSweep::Measured() const {
  std::vector<TMeasuredResonance> measured;
  for (const TSweepResult& result : Results_)
    if (result.Measured) measured.push_back(*result.Measured);
  return measured;
}

bool TBankSweep::MeasuredPinEveryStep() const {
  std::vector<int32_t> bytes;
  for (const TMeasuredResonance& measured : Measured()) bytes.push_back(measured.Byte);
  return BytesPinEveryStep(bytes);
}

double TBankSweep::Progress() const {
  if (Finished()) return 1;
  if (Start_.Targets.empty()) return 0;
  double within = 0;
  if (Sweeping_ && !Frequencies_.empty()) {
    const double passes = Pass_ == TPass::Coarse ? 0 : Pass_ == TPass::FineDown ? 1 : 2;
    within = (passes + static_cast<double>(Point_) / static_cast<double>(Frequencies_.size())) / 3;
  }
  return std::min(0.99, (static_cast<double>(Results_.size()) + within) /
                            static_cast<double>(Start_.Targets.size()));
}

double TBankSweep::LowestHz() const { return Start_.LowestHz; }
double TBankSweep::HighestHz() const { return Start_.HighestHz; }

TSweepAction TBankSweep::NextTarget(TClock::time_point) {
  Sweeping_ = false;
  if (Next_ == Start_.Targets.size())
    return Restore(MeasuredPinEveryStep() ? TSweepOutcome::Pinned : TSweepOutcome::TooFewPeaks);
  TSweepTarget target = Start_.Targets[Next_++];
  if (Anchor_ && Start_.InductanceH > 0) {
    // The first byte measured moves every other expectation by its own error, which leaves
    // only what the steps between them may be off. Where that says less than the knowledge
    // did, the sweep looks there.
    const double expected = target.ExpectedHz * Anchor_->FrequencyHz / AnchorExpectedHz_;
    const auto capacitance = [&](double hz) {
      const double omega = 2 * std::numbers::pi * hz;
      return 1 / (omega * omega * Start_.InductanceH);
    };
    const double own = capacitance(expected), anchor = capacitance(Anchor_->FrequencyHz);
    // Each step switched the other way may be off by its own tolerance and stray; what the
    // anchor's capacitance may be off by beside the inductance (the fixed capacitance, its
    // own steps' tolerance and strays) scales the difference of the two capacitances.
    const int32_t flipped = target.Byte ^ Anchor_->Byte;
    const double anchorOff =
        FixedCapacitanceCoveredF + BankToleranceSteps(Anchor_->Byte) * BankStepF;
    const double off = StepToleranceCovered * BankCapacitanceF(flipped, std::nullopt) +
                       std::popcount(static_cast<uint32_t>(flipped)) * StrayCoveredF +
                       std::abs(own - anchor) * anchorOff / anchor;
    const double spanHz = std::max(AnchoredMargin * expected * off / (2 * own) +
                                       3 * Anchor_->UncertaintyHz * expected / Anchor_->FrequencyHz,
                                   MinSpanBandwidths * target.BandwidthHz);
    if (spanHz < target.SpanHz) {
      target.ExpectedHz = expected;
      target.SpanHz = spanHz;
    }
  }
  Target_ = target;
  Result_ = {};
  Result_.Target = target;
  Coarse_.clear();
  Growths_ = 0;
  Down_.clear();
  Up_.clear();
  Sweeping_ = true;
  PutTarget_ = target.Byte;
  Phase_ = TPhase::PttBeforePut;
  return Do(TSweepStep::ReadPtt);
}

TSweepAction TBankSweep::StartPass(TPass pass, TClock::time_point now) {
  Pass_ = pass;
  Frequencies_.clear();
  Point_ = 0;
  const TSweepTarget& target = *Target_;
  const double bandwidth = target.BandwidthHz;
  double low = 0, high = 0, step = 0;
  if (pass == TPass::Coarse) {
    step = CoarseStepBandwidths * bandwidth;
    const double half = std::ceil(target.SpanHz / step) * step;
    low = target.ExpectedHz - half;
    high = target.ExpectedHz + half;
  } else {
    // Around the coarse top, which lies within half its step of the peak.
    const double half = (CoarseStepBandwidths / 2 + FineReachBandwidths) * bandwidth;
    step = FineStepBandwidths * bandwidth;
    low = CoarseTopHz_ - half;
    high = CoarseTopHz_ + half;
  }
  for (double hz = low; hz <= high + step / 2; hz += step)
    if (hz >= LowestHz() && hz <= HighestHz()) Frequencies_.push_back(std::round(hz));
  if (pass == TPass::FineDown) std::reverse(Frequencies_.begin(), Frequencies_.end());
  if (Frequencies_.size() < 5) return Skip(TSweepSkip::PeakAtEdge, now);
  return SetNext(now);
}

TSweepAction TBankSweep::SetNext(TClock::time_point now) {
  if (Point_ == Frequencies_.size()) return EndPass(now);
  const auto hz = static_cast<int64_t>(Frequencies_[Point_++]);
  LastSetHz_ = hz;
  SetAt_ = now;
  FrequencyBack_ = false;
  Phase_ = TPhase::AwaitFrequency;
  ++SetsUnanswered_;
  return SetTo(hz, false);
}

TSweepAction TBankSweep::EndPass(TClock::time_point now) {
  switch (Pass_) {
    case TPass::Coarse:
      return JudgeCoarse(now);
    case TPass::FineDown:
      return StartPass(TPass::FineUp, now);
    case TPass::FineUp:
      return JudgeFine(now);
  }
  return JudgeFine(now);
}

TSweepAction TBankSweep::JudgeCoarse(TClock::time_point now) {
  // A grown sweep's readings come in blocks: in frequency order first.
  std::sort(Coarse_.begin(), Coarse_.end(),
            [](const auto& a, const auto& b) { return a.Hz < b.Hz; });
  const std::vector<TReading>& r = Coarse_;
  const size_t n = r.size();
  size_t top = 0;
  for (size_t i = 1; i < n; ++i)
    if (r[i].Db > r[top].Db ||
        (r[i].Db == r[top].Db &&
         std::abs(r[i].Hz - Target_->ExpectedHz) < std::abs(r[top].Hz - Target_->ExpectedHz)))
      top = i;
  Result_.PeakDb = r[top].Db;
  // The band's floor: the quieter end of the sweep, so that a top at the other end (a peak
  // beyond it) still stands clear of something.
  Result_.EdgeDb = std::min(r[0].Db + r[1].Db, r[n - 2].Db + r[n - 1].Db) / 2;
  const double height = Result_.HeightDb();
  if (!(height >= ClearHeightDb && height > Meter_.Db())) return Skip(TSweepSkip::QuietBand, now);
  if (top == 0 || top == n - 1) {
    // The peak may lie beyond: the sweep goes on that way by its span, a few times at most.
    if (Growths_ == MaxGrowths) return Skip(TSweepSkip::PeakAtEdge, now);
    ++Growths_;
    const double step = CoarseStepBandwidths * Target_->BandwidthHz;
    const double way = top == 0 ? -1 : 1;
    Frequencies_.clear();
    Point_ = 0;
    for (double off = step; off <= Target_->SpanHz + step / 2; off += step)
      if (const double hz = r[top].Hz + way * off; hz >= LowestHz() && hz <= HighestHz())
        Frequencies_.push_back(std::round(hz));
    if (Frequencies_.empty()) return Skip(TSweepSkip::PeakAtEdge, now);
    return SetNext(now);
  }
  // The loop's curve falls by at most this much one step from its top; a carrier more.
  const double step = r[top + 1].Hz - r[top].Hz;
  const double drop = std::min(r[top].Db - r[top - 1].Db, r[top].Db - r[top + 1].Db);
  if (drop > LoopDropDb(step, Target_->BandwidthHz) + ClearHeightDb + 2 * Meter_.Db())
    return Skip(TSweepSkip::SignalInPassband, now);
  CoarseTopHz_ = r[top].Hz;
  return StartPass(TPass::FineDown, now);
}

TSweepAction TBankSweep::JudgeFine(TClock::time_point now) {
  std::optional<TParabola> fits[2];
  size_t i = 0;
  for (const std::vector<TReading>* pass : {&Down_, &Up_}) {
    std::vector<TReading> r = *pass;
    std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.Hz < b.Hz; });
    size_t top = 0;
    for (size_t k = 1; k < r.size(); ++k)
      if (r[k].Db > r[top].Db) top = k;
    Result_.PeakDb = std::max(Result_.PeakDb, r[top].Db);
    // The run around the top within the fitted depth, at least five readings.
    const double floorDb = r[top].Db - std::max(FitTopDb, 3 * Meter_.Db());
    size_t first = top, last = top;
    while (first > 0 && r[first - 1].Db >= floorDb) --first;
    while (last + 1 < r.size() && r[last + 1].Db >= floorDb) ++last;
    while (last - first + 1 < 5 && (first > 0 || last + 1 < r.size())) {
      if (first > 0) --first;
      if (last - first + 1 < 5 && last + 1 < r.size()) ++last;
    }
    std::vector<std::pair<double, double>> points;
    for (size_t k = first; k <= last; ++k) points.emplace_back(r[k].Hz, r[k].Db);
    fits[i++] = FitTop(points, Meter_.Db());
  }
  if (!fits[0] || !fits[1]) return Skip(TSweepSkip::NoPeakShape, now);
  const double worst = std::max(fits[0]->WorstResidualDb, fits[1]->WorstResidualDb);
  if (worst > 2 + 1.5 * Meter_.Db()) return Skip(TSweepSkip::SignalInPassband, now);
  // The AGC's lag moves each sweep's top the way it runs; the two ways' mean cancels it, and
  // what is left of their difference counts in the uncertainty.
  const double centre = (fits[0]->CentreHz + fits[1]->CentreHz) / 2;
  const double statistical = std::hypot(fits[0]->UncertaintyHz, fits[1]->UncertaintyHz) / 2;
  const double lag = std::abs(fits[0]->CentreHz - fits[1]->CentreHz) / 4;
  const TMeasuredResonance measured{Target_->Byte, centre, std::hypot(statistical, lag)};
  Result_.Measured = measured;
  if (!Anchor_) {
    Anchor_ = measured;
    AnchorExpectedHz_ = Target_->ExpectedHz;
  }
  Results_.push_back(Result_);
  return NextTarget(now);
}

TSweepAction TBankSweep::Skip(TSweepSkip why, TClock::time_point now) {
  Result_.Skipped = why;
  Results_.push_back(Result_);
  return NextTarget(now);
}

TSweepAction TBankSweep::Restore(TSweepOutcome outcome) {
  Ending_ = outcome;
  Sweeping_ = false;
  return RestoreNext();
}

TSweepAction TBankSweep::RestoreNext() {
  if (LastSetHz_ && !FrequencyBack_ && !RestoreTried_) {
    Phase_ = TPhase::PttBeforeSet;
    return Do(TSweepStep::ReadPtt);
  }
  if (LineByte_ && *LineByte_ != Start_.LineByte && *Ending_ != TSweepOutcome::PortFailed) {
    PutTarget_ = Start_.LineByte;
    Phase_ = TPhase::PttBeforePut;
    return Do(TSweepStep::ReadPtt);
  }
  return Finish(*Ending_);
}

TSweepAction TBankSweep::Keyed(TClock::time_point now) {
  if (!LineByte_ && !LastSetHz_) return Finish(TSweepOutcome::Keyed);
  Phase_ = TPhase::KeyedWait;
  Ending_ = TSweepOutcome::Keyed;
  Sweeping_ = false;
  return WaitUntil(ReceiveWait_.Begin(now));
}

TSweepAction TBankSweep::KeyedPtt(TPtt ptt, TClock::time_point now) {
  const TReceiveWait::TNext next =
      ReceiveWait_.Read(ptt, now, std::chrono::milliseconds(Start_.SettleMs));
  if (const auto* again = std::get_if<TReceiveWait::TAskAgain>(&next)) return WaitUntil(again->At);
  if (std::holds_alternative<TReceiveWait::TGaveUp>(next))
    return Finish(TSweepOutcome::KeyedTooLong);
  return RestoreNext();
}

TSweepAction TBankSweep::Finish(TSweepOutcome outcome) {
  Phase_ = TPhase::Done;
  Outcome_ = outcome;
  Sweeping_ = false;
  return Do(TSweepStep::Finished);
}

}  // namespace zetl
