/*
 * Turns rig polls into a status for the host and, when the retune policy asks for it, into a new
 * byte on the line. A poll enters OnPolled, the policy looks up bytes through ByteOf, and Retune
 * hands the frequency to the controller, whose announcement comes back through OnLineByte and
 * completes the status. Conditions that last over several polls are announced once, by comparing
 * them with the status before the poll. A link that is not polling, a new start or the end of a
 * pause discards the policy's readings.
 */
#include "loop_follower.h"

#include <chrono>
#include <utility>

#include "command_status_text.h"

namespace zetl {

// The initialisers follow the declaration order in the class, and it matters: Loop is bound before
// the two callbacks that need it, and Policy exists before OnLineByte can be called to use it.
TLoopFollower::TLoopFollower(TLoopController& loop, TRigLink& link, QObject* parent)
    : QObject(parent),
      Loop(loop),
      Link(link),
      Policy(std::chrono::milliseconds(DefaultSettleMs), [this](int64_t hz) { return ByteOf(hz); }),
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
  Policy.SetSettleTime(std::chrono::milliseconds(Settings_.SettleMs));
  Policy.ForgetReadings();
  OnlyCalculatingSaid_ = false;
  if (Loop.Parameters().AutoSend != 1) SayOnlyCalculating();
  Link.Start(Settings_.Address, Settings_.IntervalMs);
}

void TLoopFollower::Stop() { Link.Stop(); }

// While the flag is set OnPolled uses an empty decision instead of calling Observe, so the policy
// gets no readings.
void TLoopFollower::Pause() { Paused_ = true; }

void TLoopFollower::Resume() {
  // A Resume without a Pause must not discard readings that are already settling.
  if (!Paused_) return;
  Paused_ = false;
  Policy.ForgetReadings();  // the bank moved meanwhile; the rig must settle again
}

TBankByte TLoopFollower::ByteOf(int64_t hz) {
  // The policy receives just a byte or a reason text, so the whole forecast is kept here for
  // OnPolled to copy into NoByte.
  LastForecast_ = Loop.ByteFor(hz);
  if (LastForecast_->Status == TCommandStatus::Done) return {LastForecast_->Byte, {}};
  return {std::nullopt, Text(*LastForecast_, TLanguage::English)};
}

void TLoopFollower::OnPolled(const TRigPoll& poll) {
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
    Status_.NoByte = LastForecast_;
    NoByteHz_ = decision.FrequencyHz;
  } else if (Status_.NoByte && poll.FrequencyHz != NoByteHz_) {
    // A poll without a frequency also differs from NoByteHz_ and clears the note, so the same
    // frequency is announced again if it comes back.
    Status_.NoByte.reset();
  }

  SayOnce(Status_.InterlockOff, before.InterlockOff,
          QStringLiteral("the rig cannot report PTT: the transmit interlock is off"));
  SayOnce(Status_.NoByte.has_value(), before.NoByte.has_value(),
          QStringLiteral("%1 Hz: %2")
              .arg(decision.FrequencyHz)
              .arg(QString::fromStdString(decision.Reason)));
  // Here the second argument means "same error as before": errors 5, 5, 7 in three polls give a
  // line for the first 5 and one for the 7.
  SayOnce(
      FrequencyError_ != 0, FrequencyError_ == frequencyErrorBefore,
      QStringLiteral("the rig answers the frequency question with error %1").arg(FrequencyError_));
  SayOnce(Status_.WaitingForReceive, before.WaitingForReceive,
          QStringLiteral("%1 Hz: the retune to step %2 waits for receive")
              .arg(decision.FrequencyHz)
              .arg(decision.Byte));
  emit StatusUpdated();
  // Retuning comes last because OnLineByte writes to Status_ and emits its own lines, which belong
  // after those of the poll.
  if (decision.Action == TRetuneAction::Retune) Retune(decision.FrequencyHz);
}

// A calculation that fails announces nothing; its fault is recorded here instead.
void TLoopFollower::Retune(int64_t hz) {
  RetuneAnnounced_ = false;
  const TCommandResult result = Loop.TuneTo(hz);
  if (!RetuneAnnounced_)
    OnLineByte({Loop.Parameters().ControlByte, TByteSource::Retune, false, result, hz});
}

void TLoopFollower::OnLineByte(const TLineByte& byte) {
  // Bytes from every source are passed on, also during a pause, so the policy does not go on with
  // a byte that has been replaced.
  Policy.LineByteSet(byte.Byte);
  if (byte.Source != TByteSource::Retune) return;
  RetuneAnnounced_ = true;
  Status_.LastRetuneAt = QDateTime::currentDateTime();
  Status_.LastRetuneByte = byte.Byte;
  Status_.LastPortStep = byte.Result;
  // Three outcomes: sent; not sent because of a fault; or a result that is Done without a send,
  // which means the byte was only calculated.
  if (byte.Sent) {
    OnlyCalculatingSaid_ = false;
    emit Changed(QStringLiteral("retuned to step %1").arg(byte.Byte));
  } else if (!byte.Result.Done()) {
    emit Changed(QStringLiteral("step %1 not sent: %2")
                     .arg(byte.Byte)
                     .arg(byte.Result.Status == TCommandStatus::NotSent
                              ? QStringLiteral("the port did not take it in time")
                              : QString::fromStdString(Text(byte.Result, TLanguage::English))));
  } else {
    SayOnlyCalculating();
  }
  emit StatusUpdated();
}

// Once until a byte goes out again: automatic sending may be switched on meanwhile.
void TLoopFollower::SayOnlyCalculating() {
  SayOnce(true, std::exchange(OnlyCalculatingSaid_, true),
          QStringLiteral("automatic sending is off: following only calculates"));
}

// Emits line when a condition comes true that was not before.
void TLoopFollower::SayOnce(bool now, bool before, const QString& line) {
  if (now && !before) emit Changed(line);
}

void TLoopFollower::OnStateChanged(TRigLinkState state, TRigLinkReason reason,
                                   const QString& detail) {
  Status_.State = state;
  Status_.Reason = reason;
  // Without polling the last frequency, PTT and error are no longer current, so they go back to
  // unknown.
  if (state != TRigLinkState::Polling) {
    Policy.ForgetReadings();
    Status_.FrequencyHz.reset();
    Status_.Ptt = TPtt::Unknown;
    FrequencyError_ = 0;
  }
  const std::string_view said = Text(reason, TLanguage::English);
  // The size is passed along because a string_view need not end in a null character.
  QString line = QString::fromUtf8(said.data(), static_cast<qsizetype>(said.size()));
  line += QStringLiteral(" (%1)").arg(QString::fromStdString(FormatRigAddress(Settings_.Address)));
  if (!detail.isEmpty()) line += QStringLiteral(": ") + detail;
  emit Changed(line);
  emit StatusUpdated();
}

}  // namespace zetl
