#include "resonance_searcher.h"

#include <algorithm>
#include <chrono>

#include "calibration.h"
#include "errors.h"
#include "loop_follower.h"
#include "receive_put.h"
#include "rig_reply.h"
#include "tuning.h"
#include "tuning_readout.h"

namespace zetl {

namespace {

TResonanceSearch::TClock::time_point Now() { return TResonanceSearch::TClock::now(); }

// The loop's bandwidth at hz by the model's readout, which shapes its resonance curve; 0 when
// the calculation refuses hz.
double BandwidthAt(const TAntennaParameters& loop, int64_t hz) {
  TAntennaParameters at = loop;
  if (CalculateHz(at, hz) != TCalculationOutcome::Accepted) return 0;
  return TuningReadout(ReadoutInputOf(at)).BandwidthHz;
}

}  // namespace

TResonanceSearcher::TResonanceSearcher(TLoopController& loop, TRigLink& link,
                                       TLoopFollower* follower, QObject* parent)
    : QObject(parent), Loop(loop), Link(link), Follower(follower), Rig_(link) {}

TResonanceSearcher::~TResonanceSearcher() {
  // Destroyed in the middle of a search, the object must not leave the follower paused. The
  // follower therefore has to be alive at this point, and no Finished is emitted.
  if (Running_ && Follower) Follower->Resume();
}

int32_t TResonanceSearcher::DefaultSpan(const TLoopController& loop, double hz) {
  switch (loop.KnowledgeAt(hz)) {
    case TBankKnowledge::Calibration:
      return CalibratedSearchSpan(loop.CalibrationFit(), hz);
    case TBankKnowledge::Found:
      return MinSearchSpan;  // the peak found here, and room for the loop to have drifted
    case TBankKnowledge::Model:
      break;
  }
  return DefaultSearchSpan(hz, LoopInductance(loop.Parameters()));
}

TBankByte TResonanceSearcher::Start(int64_t hz, const TSearchSettings& settings) {
  if (Running_) return {hz, {TCommandStatus::Searching, {}}};
  TBankByte forecast = Loop.ByteFor(hz);
  if (!forecast.Done()) return forecast;
  TSearchStart start{hz, forecast.Byte, {}, settings.SpanSteps, settings};
  try {
    start.ResonanceOf = Loop.ResonancesAt(static_cast<double>(hz));
    if (start.SpanSteps <= 0) start.SpanSteps = DefaultSpan(Loop, static_cast<double>(hz));
    start.BandwidthHz = BandwidthAt(Loop.Parameters(), hz);
    if (Loop.KnowledgeAt(static_cast<double>(hz)) == TBankKnowledge::Calibration)
      start.StepTolerance = CalibratedStepTolerance;
  } catch (const Exception& error) {
    forecast.Result = {TCommandStatus::Failed, ErrorOf(error)};
    return forecast;
  }

  if (TCommandResult held = Loop.HoldPort(); !held.Done()) {
    forecast.Result = std::move(held);
    return forecast;
  }

  Search_ = std::make_unique<TResonanceSearch>(std::move(start));
  Running_ = true;
  Reported_ = 0;
  Waiting_ = false;
  SettleMs_ = std::clamp(settings.SettleMs, 0, MaxSearchSettleMs);
  LastPut_ = {};
  PutBack_.reset();
  if (Follower) Follower->Pause();
  Rig_.Begin({[this](const TRigPoll& poll) { OnPolled(poll); }, [this] { OnRigLost(); },
              [this] { Carry(Search_->Waited(Now())); }});
  emit Progress(0);
  Carry(Search_->Begin(Now()));
  return forecast;
}

void TResonanceSearcher::Stop() {
  if (!Running_) return;
  if (!Waiter_) return Carry(Search_->Stop());
  Waiter_->Cancel();
  PutBack_->End = TPutBackEnd::Stopped;
  Conclude();
}

// A byte already waiting for receive goes as planned.
void TResonanceSearcher::Interrupt() {
  if (Running_ && !Waiter_) Carry(Search_->Interrupt());
}

std::optional<int32_t> TResonanceSearcher::LineByte() const {
  if (PutBack_ && PutBack_->End == TPutBackEnd::OnLine) return PutBack_->Byte;
  return Search_ ? Search_->LineByte() : std::nullopt;
}

void TResonanceSearcher::Carry(TSearchAction action) {
  if (!Running_) return;
  Report();
  if (Search_->WaitingForReceive() && !Waiting_) emit WaitingForReceive();
  Waiting_ = Search_->WaitingForReceive();
  switch (action.Step) {
    case TSearchStep::None:
      return;
    case TSearchStep::ReadPtt:
      // The frequency with each PTT read: readings after the rig moved belong to no peak.
      if (Ask("f", &TResonanceSearcher::TakeFrequency)) Ask("t", &TResonanceSearcher::TakePtt);
      return;
    case TSearchStep::ReadStrength:
      Ask("l STRENGTH", &TResonanceSearcher::TakeStrength);
      return;
    case TSearchStep::PutByte:
      Rig_.CancelWait();
      LastPut_ = Loop.PutOnLine(action.Byte, TByteSource::Search);
      return Carry(Search_->BytePut(LastPut_.Done(), Now()));
    case TSearchStep::Wait:
      return Rig_.WaitUntil(action.Until);
    case TSearchStep::Finished:
      Rig_.CancelWait();
      return PutAfterEnd();
  }
}

void TResonanceSearcher::PutAfterEnd() {
  const TSearchOutcome outcome = *Search_->Outcome();
  if (outcome == TSearchOutcome::Interrupted) return PutPredicted();
  if (outcome != TSearchOutcome::Moved) return Conclude();
  const int64_t hz = *Search_->MovedToHz();
  const TBankByte there = Loop.ByteFor(hz);
  // A frequency without a byte gets none, from following neither: the predicted byte goes back.
  if (!there.Done()) return PutPredicted();
  PutBack_ = TPutBack{TPutBackEnd::Nothing, there.Byte, hz, {}};
  // A follower that follows retunes there once the rig settles, as after any move.
  if (Follower && Follower->Following()) {
    PutBack_->End = TPutBackEnd::Following;
    return Conclude();
  }
  if (!Search_->LineByte()) return Conclude();
  PutOnReceive(there.Byte, hz, [this, hz](int32_t& byte) { return TuneOnLine(hz, byte); });
}

void TResonanceSearcher::PutPredicted() {
  const int32_t predicted = Search_->PredictedByte();
  PutBack_ = TPutBack{TPutBackEnd::Nothing, predicted, std::nullopt, {}};
  const std::optional<int32_t> line = Search_->LineByte();
  if (!line) return Conclude();
  if (*line == predicted) {
    PutBack_->End = TPutBackEnd::OnLine;
    return Conclude();
  }
  PutOnReceive(predicted, std::nullopt, [this](int32_t& byte) {
    return LastPut_ = Loop.PutOnLine(byte, TByteSource::Search);
  });
}

void TResonanceSearcher::PutOnReceive(int32_t byte, std::optional<int64_t> hz,
                                      std::function<TCommandResult(int32_t& byte)> put) {
  PutBack_ = TPutBack{TPutBackEnd::Nothing, byte, hz, {}};
  const auto settle = std::chrono::milliseconds(SettleMs_);
  Waiter_ = new TReceivePut(
      Link, settle, [this, put] { return put(PutBack_->Byte); },
      [this](TPutBackEnd end, const TCommandResult& result) {
        PutBack_->End = end;
        PutBack_->Result = result;
        Conclude();
      },
      this);
}

TCommandResult TResonanceSearcher::TuneOnLine(int64_t hz, int32_t& byte) {
  // Worked out afresh: the parameter set may have changed while the rig transmitted.
  const TBankByte there = Loop.ByteFor(hz);
  const TLineByte tuned = Loop.TuneTo(there);
  byte = tuned.Byte;
  // With automatic sending off a retune only calculates, but the probe's byte must go.
  if (tuned.Result.Done() && !tuned.Sent) return Loop.PutOnLine(byte, TByteSource::Search);
  return tuned.Result;
}

void TResonanceSearcher::Conclude() {
  if (Waiter_) Waiter_->deleteLater();  // it may be calling this
  Waiter_ = nullptr;
  Rig_.End();
  Running_ = false;
  if (Follower) Follower->Resume();
  FoundStored_ = {};
  if (Search_->Outcome() == TSearchOutcome::ClearPeak && Search_->Peak())
    FoundStored_ = Loop.StoreFoundResonance({Search_->FrequencyHz(), Search_->Peak()->Byte});
  emit Progress(1);
  emit Finished(*Search_->Outcome());
}

bool TResonanceSearcher::Ask(const QByteArray& command, TTake take) {
  // A reply after this search ended, or after this object went, is dropped by the run.
  const bool asked = Rig_.Ask(command, [this, take](std::string_view line) {
    // A broken reply breaks the link, which ends the search as the rig lost.
    const std::optional<TSearchAction> action = (this->*take)(line);
    if (!action) return false;
    Carry(*action);
    return true;
  });
  if (!asked) Carry(Search_->RigLost());
  return asked;
}

std::optional<TSearchAction> TResonanceSearcher::TakeFrequency(std::string_view line) {
  const TFrequencyReply reply = ParseFrequencyReply(line);
  if (reply.Kind == TReplyKind::Broken) return std::nullopt;
  // A rig that cannot say its frequency now is watched by the next read.
  if (reply.Kind != TReplyKind::Value) return TSearchAction{};
  return Search_->FrequencyRead(reply.Hz, Now());
}

std::optional<TSearchAction> TResonanceSearcher::TakePtt(std::string_view line) {
  const std::optional<TPtt> ptt = ParsePttReply(line);
  if (!ptt) return std::nullopt;
  return Search_->PttRead(*ptt, Now());
}

std::optional<TSearchAction> TResonanceSearcher::TakeStrength(std::string_view line) {
  const TStrengthReply reply = ParseStrengthReply(line);
  if (reply.Kind == TReplyKind::Broken) return std::nullopt;
  // A reply that is neither broken nor a value goes on as an empty reading, and the search decides
  // what to do about it.
  std::optional<double> db;
  if (reply.Kind == TReplyKind::Value) db = reply.Db;
  return Search_->StrengthRead(db, Now());
}

// Every poll's frequency counts, as its PTT does.
void TResonanceSearcher::OnPolled(const TRigPoll& poll) {
  if (!Running_ || Waiter_) return;
  if (poll.FrequencyHz) Carry(Search_->FrequencyRead(*poll.FrequencyHz, Now()));
  if (Running_ && !Search_->Finished()) Carry(Search_->PttRead(poll.Ptt, Now()));
}

// While a byte waits for receive, the waiter reads the link's state itself.
void TResonanceSearcher::OnRigLost() {
  if (Running_ && !Waiter_) Carry(Search_->RigLost());
}

void TResonanceSearcher::Report() {
  const auto& probes = Search_->Probes();
  if (Reported_ == probes.size()) return;
  // Continues after the last probe signalled: with 3 reported and 5 present it emits those at
  // index 3 and 4, then one Progress for both.
  for (; Reported_ < probes.size(); ++Reported_) {
    const TSearchProbe& probe = probes[Reported_];
    emit Probed(probe.Byte, probe.ResonanceHz, probe.Db);
  }
  emit Progress(Search_->Progress());
}

}  // namespace zetl
