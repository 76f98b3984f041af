/*
 * Measures the resonance of the bank's steps by running a TBankSweep against the rig and the
 * relays. The sweep decides and this class acts: Carry performs the action it is given, and the
 * reply, poll or timer that follows is handed to the sweep, whose answer is the next action for
 * Carry. Start plans the targets, holds the port and pauses the follower before the first action;
 * the Finished step undoes the pause. Results are stored as they come in, not at the end.
 */
#include "bank_measurer.h"

#include <algorithm>

#include "errors.h"
#include "loop_bandwidth.h"
#include "loop_follower.h"
#include "resonance_searcher.h"
#include "rig_reply.h"
#include "tuning.h"

namespace zetl {

namespace {

TBankSweep::TClock::time_point Now() { return TBankSweep::TClock::now(); }

}  // namespace

TBankMeasurer::TBankMeasurer(TLoopController& loop, TRigLink& link, TLoopFollower* follower,
                             QObject* parent)
    : QObject(parent), Loop(loop), Rig_(link), Follower(follower) {}

TBankMeasurer::~TBankMeasurer() {
  // The Finished step normally resumes the follower; a measurer destroyed in mid-sweep would
  // otherwise leave it paused.
  if (Running_ && Follower) Follower->Resume();
}

TSweepPlan TBankMeasurer::Plan(const TLoopController& loop, double fromHz, double toHz) {
  const TAntennaParameters& parameters = loop.Parameters();
  TSweepPlanInput input;
  // The resonances are taken once, at the middle of the range: a sweep from 3 MHz to 11 MHz uses
  // those at 7 MHz.
  input.ResonanceOf = loop.ResonancesAt((fromHz + toHz) / 2);
  // The model's play knows nothing of the steps' own tolerance; a peak found or a calibration
  // has measured it.
  input.SpanStepsAt = [&loop](int32_t byte, double hz) {
    const int32_t span = TResonanceSearcher::DefaultSpan(loop, hz);
    // A span of 4 with a tolerance of 3 gives 7 steps while only the model is known, and 4
    // otherwise.
    return loop.KnowledgeAt(hz) == TBankKnowledge::Model ? span + BankToleranceSteps(byte) : span;
  };
  input.BandwidthAt = [&parameters](double hz) { return LoopBandwidthHz(parameters, hz); };
  input.InductanceH =
      loop.CalibrationApplies() ? loop.CalibrationFit().InductanceH : LoopInductance(parameters);
  input.FromHz = fromHz;
  input.ToHz = toHz;
  return PlanBankSweep(input);
}

TCommandResult TBankMeasurer::Start(int64_t hz, const TBankMeasureSettings& settings) {
  if (Running_) return {TCommandStatus::Searching, {}};
  // The byte that goes back at the end: the one the frequency gets, in the bank's range or not.
  const TBankByte home = Loop.ByteFor(hz);
  // OutOfBankRange passes because its byte can still be clamped to the nearest end of the bank
  // below; any other failure leaves no byte to go back to.
  if (!home.Done() && home.Status() != TCommandStatus::OutOfBankRange) return home.Result;
  TBankSweepStart start;
  start.FrequencyHz = hz;
  start.LineByte = std::clamp(home.Byte, 0, HighestControlByte);
  start.SettleMs = settings.SettleMs;
  // The settings can narrow the default range but not widen it: a lower start or a higher end is
  // pulled back to the default.
  const double from = std::max(settings.FromHz.value_or(DefaultSweepFromHz), DefaultSweepFromHz);
  const double to = std::min(settings.ToHz.value_or(DefaultSweepToHz), DefaultSweepToHz);
  try {
    Plan_ = Plan(Loop, from, to);
    // The same choice as in Plan, so the sweep reckons with the inductance its targets were
    // planned with.
    start.InductanceH = Loop.CalibrationApplies() ? Loop.CalibrationFit().InductanceH
                                                  : LoopInductance(Loop.Parameters());
  } catch (const Exception& error) {
    return {TCommandStatus::Failed, ErrorOf(error)};
  }
  start.Targets = Plan_.Targets;
  // Planning can fail, so the port is held only after it, and the follower is paused only once the
  // port is held. A refused Start thus leaves the follower running.
  if (TCommandResult held = Loop.HoldPort(); !held.Done()) return held;

  Sweep_ = std::make_unique<TBankSweep>(std::move(start));
  Running_ = true;
  Waiting_ = false;
  Reported_ = 0;
  Vfo_.clear();
  LastPut_ = {};
  StoreFailure_ = {};
  if (Follower) Follower->Pause();
  Rig_.Begin({[this](const TRigPoll& poll) { Carry(Sweep_->PttRead(poll.Ptt, Now())); },
              [this] { Carry(Sweep_->RigLost()); }, [this] { Carry(Sweep_->Waited(Now())); }});
  emit Progress(0);
  // In VFO mode the frequency goes back to the VFO it was found on, whatever is current then.
  if (Rig_.Link().VfoMode())
    AskVfo();
  else
    Carry(Sweep_->Begin(Now()));
  return {};
}

void TBankMeasurer::Stop() {
  // This only asks the sweep to stop. Running_ stays set until the sweep reaches its Finished
  // step, so callers should take the Finished signal as the end.
  if (Running_) Carry(Sweep_->Stop(Now()));
}

std::optional<TCommandResult> TBankMeasurer::SwitchCalibrationOn() {
  if (Running_ || !Sweep_ || Loop.Calibration().InUse) return std::nullopt;
  // One failed store is enough to keep the calibration off. An empty return means that nothing was
  // tried; otherwise it is the result of UseCalibration.
  if (Sweep_->Measured().empty() || !StoreFailure_.Done()) return std::nullopt;
  return Loop.UseCalibration(true);
}

// The sweep begins inside the reply, so no frequency is set before the VFO to return to is known.
void TBankMeasurer::AskVfo() {
  const bool asked = Rig_.Ask(
      "v",
      [this](std::string_view line) {
        const auto vfo = ParseVfoReply(line);
        if (!vfo) return false;
        Vfo_ = std::string(*vfo);
        Carry(Sweep_->Begin(Now()));
        return true;
      },
      false);
  if (!asked) Carry(Sweep_->RigLost());
}

void TBankMeasurer::Carry(TSweepAction action) {
  // A reply or timer that comes after the end is dropped here.
  if (!Running_) return;
  Report();
  // Emitted on the change into waiting, not at each action while the wait lasts.
  if (Sweep_->WaitingForReceive() && !Waiting_) emit WaitingForReceive();
  Waiting_ = Sweep_->WaitingForReceive();
  bool asked = true;
  switch (action.Step) {
    case TSweepStep::None:
      // Nothing is asked here; a later poll, reply, timer or Stop carries the sweep on.
      return;
    case TSweepStep::ReadPtt:
      asked = Rig_.Ask("t", [this](std::string_view line) {
        const std::optional<TPtt> ptt = ParsePttReply(line);
        if (!ptt) return false;
        Carry(Sweep_->PttRead(*ptt, Now()));
        return true;
      });
      break;
    case TSweepStep::ReadStrength:
      asked = Rig_.Ask("l STRENGTH", [this](std::string_view line) {
        const TStrengthReply reply = ParseStrengthReply(line);
        if (reply.Kind == TReplyKind::Broken) return false;
        std::optional<double> db;
        // A reply that is neither broken nor a value still counts as an answer: the sweep gets an
        // empty strength and decides what to do.
        if (reply.Kind == TReplyKind::Value) db = reply.Db;
        Carry(Sweep_->StrengthRead(db, Now()));
        return true;
      });
      break;
    case TSweepStep::SetFrequency: {
      // The set back names the VFO the frequency was found on; the sweep's sets go to the
      // current one, which is that VFO while nothing else changes it.
      const bool named = action.Restoring && !Vfo_.empty();
      const QByteArray hz = QByteArray::number(static_cast<qint64>(action.FrequencyHz));
      const QByteArray command =
          named ? "F " + QByteArray::fromStdString(Vfo_) + " " + hz : "F " + hz;
      asked = Rig_.Ask(
          command,
          [this](std::string_view line) {
            const std::optional<int32_t> status = ParseSetReply(line);
            if (!status) return false;
            // A refusal by the rig is a valid reply, passed on as false; only an unreadable line
            // returns false from the lambda.
            Carry(Sweep_->FrequencySet(*status == 0, Now()));
            return true;
          },
          !named);
      break;
    }
    case TSweepStep::PutByte:
      LastPut_ = Loop.PutOnLine(action.Byte, TByteSource::Measure);
      // The relays give their result at once, so the next action is carried out by recursion,
      // without waiting for a reply.
      return Carry(Sweep_->BytePut(LastPut_.Done(), Now()));
    case TSweepStep::Wait:
      return Rig_.WaitUntil(action.Until);
    case TSweepStep::Finished:
      Rig_.End();
      // Cleared before the signals, so that a slot on Finished can already call
      // SwitchCalibrationOn, which does nothing during a run.
      Running_ = false;
      if (Follower) Follower->Resume();
      emit Progress(1);
      emit Finished(*Sweep_->Outcome());
      return;
  }
  // A command that could not be asked is treated as a lost rig, and the action the sweep answers
  // with is carried out in turn.
  if (!asked) Carry(Sweep_->RigLost());
}

void TBankMeasurer::Report() {
  const auto& results = Sweep_->Results();
  // Reported_ counts the results already passed on: with 2 reported and 3 present, only results[2]
  // is stored and announced.
  if (Reported_ == results.size()) return;
  for (; Reported_ < results.size(); ++Reported_) {
    const TSweepResult& result = results[Reported_];
    if (result.Measured) {
      const TCommandResult stored = Loop.StoreMeasuredResonance(*result.Measured);
      // The first failure is kept and the sweep goes on; later results are still stored and
      // announced.
      if (!stored.Done() && StoreFailure_.Done()) StoreFailure_ = stored;
      emit Measured(*result.Measured);
    } else if (result.Skipped) {
      emit Skipped(result.Target.Byte, *result.Skipped);
    }
  }
  emit Progress(Sweep_->Progress());
}

}  // namespace zetl
