#include "resonance_searcher.h"

#include <QPointer>
#include <algorithm>
#include <chrono>

#include "calibration.h"
#include "errors.h"
#include "loop_follower.h"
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
    : QObject(parent), Loop(loop), Link(link), Follower(follower) {
  Timer_.setSingleShot(true);
  // A coarse timer may fire up to 5 % early and cut the settle time short.
  Timer_.setTimerType(Qt::PreciseTimer);
  connect(&Timer_, &QTimer::timeout, this, [this] { Carry(Search_->Waited(Now())); });
}

TResonanceSearcher::~TResonanceSearcher() {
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

  Search_ = std::make_unique<TResonanceSearch>(std::move(start));
  Running_ = true;
  Reported_ = 0;
  Waiting_ = false;
  LastPut_ = {};
  if (Follower) Follower->Pause();
  Polls_ = connect(&Link, &TRigLink::Polled, this, &TResonanceSearcher::OnPolled);
  States_ =
      connect(&Link, &TRigLink::StateChanged, this,
              [this](TRigLinkState state, TRigLinkReason, const QString&) { OnLinkState(state); });
  emit Progress(0);
  Carry(Search_->Begin(Now()));
  return forecast;
}

void TResonanceSearcher::Stop() {
  if (Running_) Carry(Search_->Stop());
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
      return Ask("t", &TResonanceSearcher::TakePtt);
    case TSearchStep::ReadStrength:
      return Ask("l STRENGTH", &TResonanceSearcher::TakeStrength);
    case TSearchStep::PutByte:
      Timer_.stop();
      LastPut_ = Loop.PutOnLine(action.Byte, TByteSource::Search);
      return Carry(Search_->BytePut(LastPut_.Done(), Now()));
    case TSearchStep::Wait: {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(action.Until - Now());
      Timer_.start(static_cast<int>(std::max<int64_t>(0, left.count())));
      return;
    }
    case TSearchStep::Finished:
      Timer_.stop();
      Running_ = false;
      disconnect(Polls_);
      disconnect(States_);
      if (Follower) Follower->Resume();
      FoundStored_ = {};
      if (Search_->Outcome() == TSearchOutcome::ClearPeak && Search_->Peak())
        FoundStored_ = Loop.StoreFoundResonance({Search_->FrequencyHz(), Search_->Peak()->Byte});
      emit Progress(1);
      emit Finished(*Search_->Outcome());
      return;
  }
}

void TResonanceSearcher::Ask(const QByteArray& command, TTake take) {
  Timer_.stop();
  // The reply may come after this search ended, or after this object went.
  const QPointer<TResonanceSearcher> self(this);
  const TResonanceSearch* search = Search_.get();
  const bool asked = Link.Ask(command, [self, search, take](std::string_view line) {
    if (!self || !self->Running_ || self->Search_.get() != search) return true;
    // A broken reply breaks the link, which ends the search as the rig lost.
    const std::optional<TSearchAction> action = (self.data()->*take)(line);
    if (!action) return false;
    self->Carry(*action);
    return true;
  });
  if (!asked) Carry(Search_->RigLost());
}

std::optional<TSearchAction> TResonanceSearcher::TakePtt(std::string_view line) {
  const std::optional<TPtt> ptt = ParsePttReply(line);
  if (!ptt) return std::nullopt;
  return Search_->PttRead(*ptt, Now());
}

std::optional<TSearchAction> TResonanceSearcher::TakeStrength(std::string_view line) {
  const TStrengthReply reply = ParseStrengthReply(line);
  if (reply.Kind == TReplyKind::Broken) return std::nullopt;
  std::optional<double> db;
  if (reply.Kind == TReplyKind::Value) db = reply.Db;
  return Search_->StrengthRead(db, Now());
}

void TResonanceSearcher::OnPolled(const TRigPoll& poll) {
  if (Running_) Carry(Search_->PttRead(poll.Ptt, Now()));
}

void TResonanceSearcher::OnLinkState(TRigLinkState state) {
  if (Running_ && state != TRigLinkState::Polling) Carry(Search_->RigLost());
}

void TResonanceSearcher::Report() {
  const auto& probes = Search_->Probes();
  if (Reported_ == probes.size()) return;
  for (; Reported_ < probes.size(); ++Reported_) {
    const TSearchProbe& probe = probes[Reported_];
    emit Probed(probe.Byte, probe.ResonanceHz, probe.Db);
  }
  emit Progress(Search_->Progress());
}

}  // namespace zetl
