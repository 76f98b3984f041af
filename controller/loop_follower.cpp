#include "loop_follower.h"

#include <chrono>
#include <utility>

namespace zetl {

TLoopFollower::TLoopFollower(TLoopController& loop, TRigLink& link, QObject* parent)
    : QObject(parent),
      Loop(loop),
      Link(link),
      Policy(std::chrono::milliseconds(DefaultSettleMs),
             [&loop](int64_t hz) { return loop.ByteFor(hz); }),
      Listening(loop.ListenToLine([this](const TLineByte& byte) { OnLineByte(byte); })) {
  connect(&Link, &TRigLink::Polled, this, &TLoopFollower::OnPolled);
  connect(&Link, &TRigLink::StateChanged, this, &TLoopFollower::OnStateChanged);
}

void TLoopFollower::SetSettings(const TFollowSettings& settings) {
  Settings_ = settings;
  // A stopped follower only keeps the settings for its next start.
  if (Following()) Start();
}

void TLoopFollower::Start(const TFollowSettings& settings) {
  Settings_ = settings;
  Start();
}

void TLoopFollower::Start() {
  Following_ = true;
  Policy.SetSettleTime(std::chrono::milliseconds(Settings_.SettleMs));
  Policy.ForgetReadings();
  OnlyCalculatingSaid_ = false;
  if (Loop.Parameters().AutoSend != 1) SayOnlyCalculating();
  StartLink();
}

void TLoopFollower::Stop() {
  if (Holds_ == 0) Link.Stop();  // said while still following
  Following_ = false;
  emit StatusUpdated();
}

// A link a reader holds at these very settings runs on: starting over would cut its questions.
void TLoopFollower::StartLink() {
  const std::pair running{Settings_.Address, Settings_.IntervalMs};
  if (Link.State() != TRigLinkState::Disconnected && LinkStarted_ == running) return;
  LinkStarted_ = running;
  Link.Start(Settings_.Address, Settings_.IntervalMs);
}

void TLoopFollower::Hold() {
  if (Holds_++ == 0 && Link.State() == TRigLinkState::Disconnected) StartLink();
}

void TLoopFollower::Release() {
  if (--Holds_ == 0 && !Following_) Link.Stop();
}

TLinkHold::TLinkHold(TLoopFollower& follower) : Follower_(&follower) { follower.Hold(); }

TLinkHold::TLinkHold(TLinkHold&& other) noexcept
    : Follower_(std::exchange(other.Follower_, nullptr)) {}

TLinkHold& TLinkHold::operator=(TLinkHold&& other) noexcept {
  if (this != &other) {
    if (Follower_) Follower_->Release();
    Follower_ = std::exchange(other.Follower_, nullptr);
  }
  return *this;
}

TLinkHold::~TLinkHold() {
  if (Follower_) Follower_->Release();
}

// While the flag is set OnPolled uses an empty decision instead of calling Observe, so the policy
// gets no readings.
void TLoopFollower::Pause() { Paused_ = true; }

void TLoopFollower::Resume() {
  // A Resume without a Pause must not discard readings that are already settling.
  if (!Paused_) return;
  Paused_ = false;
  Policy.ForgetReadings();  // the bank moved meanwhile; the rig must settle again
}

void TLoopFollower::OnPolled(const TRigPoll& poll) {
  if (!Following_) {  // the link runs for another reader: the status only
    Status_.FrequencyHz = poll.FrequencyHz;
    Status_.Ptt = poll.Ptt;
    emit StatusUpdated();
    return;
  }
  const TRetuneDecision decision =
      Paused_ ? TRetuneDecision{} : Policy.Observe(poll, std::chrono::steady_clock::now());
  const TFollowStatus before = Status_;
  const int32_t frequencyErrorBefore = FrequencyError_;
  FrequencyError_ = poll.FrequencyHz ? 0 : poll.FrequencyError;
  Status_.FrequencyHz = poll.FrequencyHz;
  Status_.Ptt = poll.Ptt;
  Status_.InterlockOff = poll.Ptt == TPtt::Unsupported;
  Status_.WaitingForReceive = decision.Action == TRetuneAction::BlockedByPtt;
  // The note on a frequency without a byte holds while the rig stays there.
  if (decision.Action == TRetuneAction::OutOfRange) {
    Status_.NoByte = decision.Bank;
    NoByteHz_ = decision.FrequencyHz;
  } else if (Status_.NoByte && poll.FrequencyHz != NoByteHz_) {
    Status_.NoByte.reset();
  }

  using enum TFollowEventKind;
  SayOnce(Status_.InterlockOff, before.InterlockOff, {.Kind = InterlockOff});
  if (Status_.NoByte)
    SayOnce(
        true, before.NoByte.has_value(),
        {.Kind = NoByte, .FrequencyHz = NoByteHz_.value_or(0), .Result = Status_.NoByte->Result});
  SayOnce(FrequencyError_ != 0, FrequencyError_ == frequencyErrorBefore,
          {.Kind = FrequencyError, .RigError = FrequencyError_});
  SayOnce(
      Status_.WaitingForReceive, before.WaitingForReceive,
      {.Kind = WaitingForReceive, .FrequencyHz = decision.FrequencyHz, .Byte = decision.Bank.Byte});
  emit StatusUpdated();
  if (decision.Action == TRetuneAction::Retune) Retune(decision.Bank);
}

// The controller puts the byte on the line and says what it put, whether or not it left.
void TLoopFollower::Retune(const TBankByte& planned) {
  const TLineByte byte = Loop.TuneTo(planned);
  Status_.LastRetuneAt = QDateTime::currentDateTime();
  Status_.LastRetuneByte = byte.Byte;
  Status_.LastPortStep = byte.Result;
  if (byte.Sent) {
    OnlyCalculatingSaid_ = false;
    emit Changed({.Kind = TFollowEventKind::Retuned, .Byte = byte.Byte});
  } else if (!byte.Result.Done()) {
    emit Changed({.Kind = TFollowEventKind::NotSent, .Byte = byte.Byte, .Result = byte.Result});
  } else {
    SayOnlyCalculating();
  }
  emit StatusUpdated();
}

// A byte someone else put on the line stays there until the rig settles on another.
void TLoopFollower::OnLineByte(const TLineByte& byte) {
  if (byte.Source != TByteSource::Retune) Policy.LineByteSet(byte.Byte);
}

// Once until a byte goes out again: automatic sending may be switched on meanwhile.
void TLoopFollower::SayOnlyCalculating() {
  SayOnce(true, std::exchange(OnlyCalculatingSaid_, true),
          {.Kind = TFollowEventKind::OnlyCalculating});
}

// Emits event when a condition comes true that was not before.
void TLoopFollower::SayOnce(bool now, bool before, const TFollowEvent& event) {
  if (now && !before) emit Changed(event);
}

void TLoopFollower::OnStateChanged(TRigLinkState state, TRigLinkReason reason,
                                   const QString& detail) {
  Status_.State = state;
  Status_.Reason = reason;
  if (state != TRigLinkState::Polling) {
    Policy.ForgetReadings();
    Status_.FrequencyHz.reset();
    Status_.Ptt = TPtt::Unknown;
    FrequencyError_ = 0;
  }
  if (Following_)
    emit Changed({.Kind = TFollowEventKind::LinkChanged,
                  .Reason = reason,
                  .Address = Settings_.Address,
                  .Detail = detail.toStdString()});
  emit StatusUpdated();
}

}  // namespace zetl
