#include "loop_follower.h"

#include <chrono>

#include "command_status_text.h"

namespace zetl {

TLoopFollower::TLoopFollower(const TLoopController& loop, QObject* parent)
    : QObject(parent),
      Loop(loop),
      Policy(std::chrono::milliseconds(DefaultSettleMs),
             [this](int64_t hz) { return ByteOf(hz); }) {
  connect(&Link, &TRigLink::Polled, this, &TLoopFollower::OnPolled);
  connect(&Link, &TRigLink::StateChanged, this, &TLoopFollower::OnStateChanged);
}

void TLoopFollower::Start(const TFollowSettings& settings) {
  Settings_ = settings;
  Policy.SetSettleTime(std::chrono::milliseconds(settings.SettleMs));
  Policy.ForgetReadings();
  Link.Start(settings.Address, settings.IntervalMs);
}

void TLoopFollower::Stop() { Link.Stop(); }

void TLoopFollower::LineByteSet(int32_t byte) { Policy.LineByteSet(byte); }

void TLoopFollower::RetuneDone(int32_t byte, const TCommandResult& portStep) {
  Status_.LastRetuneAt = QDateTime::currentDateTime();
  Status_.LastRetuneByte = byte;
  Status_.LastPortStep = portStep;
  QString line = QStringLiteral("retuned to byte %1").arg(byte);
  if (!portStep.Done())
    line += QStringLiteral("; the port step failed: ") + QString::fromStdString(portStep.Message);
  emit Changed(line);
  emit StatusUpdated();
}

TBankByte TLoopFollower::ByteOf(int64_t hz) {
  LastForecast_ = Loop.ByteFor(hz);
  if (LastForecast_->Status == TCommandStatus::Done) return {LastForecast_->Byte, {}};
  return {std::nullopt, EnglishText(LastForecast_->Status, LastForecast_->Message)};
}

void TLoopFollower::OnPolled(const TRigPoll& poll) {
  const TRetuneDecision decision = Policy.Observe(poll, std::chrono::steady_clock::now());
  const bool interlockWasOff = Status_.InterlockOff;
  const bool hadNoByte = Status_.NoByte.has_value();
  Status_.FrequencyHz = poll.FrequencyHz;
  Status_.Ptt = poll.Ptt;
  Status_.InterlockOff = poll.Ptt == TPtt::Unsupported;
  Status_.WaitingForReceive = decision.Action == TRetuneAction::BlockedByPtt;
  // The note on a frequency without a byte holds while the rig stays there.
  if (decision.Action == TRetuneAction::OutOfRange) {
    Status_.NoByte = LastForecast_;
    NoByteHz_ = decision.FrequencyHz;
  } else if (Status_.NoByte && poll.FrequencyHz != NoByteHz_) {
    Status_.NoByte.reset();
  }

  if (Status_.InterlockOff && !interlockWasOff)
    emit Changed(QStringLiteral("the rig cannot report PTT: the transmit interlock is off"));
  if (Status_.NoByte && !hadNoByte)
    emit Changed(QStringLiteral("%1 Hz: %2")
                     .arg(decision.FrequencyHz)
                     .arg(QString::fromStdString(decision.Reason)));
  emit StatusUpdated();
  if (decision.Action == TRetuneAction::Retune) emit RetuneRequested(decision.FrequencyHz);
}

void TLoopFollower::OnStateChanged(TRigLinkState state, TRigLinkReason reason,
                                   const QString& detail) {
  Status_.State = state;
  Status_.Reason = reason;
  if (state != TRigLinkState::Polling) {
    Policy.ForgetReadings();
    Status_.FrequencyHz.reset();
    Status_.Ptt = TPtt::Unknown;
  }
  QString line = QString::fromUtf8(EnglishText(reason).data(),
                                   static_cast<qsizetype>(EnglishText(reason).size()));
  line += QStringLiteral(" (%1)").arg(QString::fromStdString(FormatRigAddress(Settings_.Address)));
  if (!detail.isEmpty()) line += QStringLiteral(": ") + detail;
  emit Changed(line);
  emit StatusUpdated();
}

}  // namespace zetl
