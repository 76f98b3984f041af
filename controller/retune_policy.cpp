#include "retune_policy.h"

#include <utility>

namespace zetl {

TRetunePolicy::TRetunePolicy(std::chrono::milliseconds settle, TByteOfFrequency byteOf)
    : Settle_(settle), ByteOf_(std::move(byteOf)) {}

TRetuneDecision TRetunePolicy::Observe(const TRigPoll& poll, TClock::time_point now) {
  if (poll.Ptt != TPtt::Off)
    ReceivingSince_.reset();
  else if (!ReceivingSince_)
    ReceivingSince_ = now;

  if (poll.FrequencyHz != SteadyHz_) {
    SteadyHz_ = poll.FrequencyHz;
    SteadySince_ = now;
  }
  const bool settled = SteadyHz_ && now - SteadySince_ >= Settle_;
  TRetuneDecision decision = settled ? Decide(*SteadyHz_, poll, now) : TRetuneDecision{};
  decision.InterlockOff = poll.Ptt == TPtt::Unsupported;
  return decision;
}

TRetuneDecision TRetunePolicy::Decide(int64_t hz, const TRigPoll& poll, TClock::time_point now) {
  TBankByte bank = ByteOf_(hz);
  if (!bank.Done()) return {TRetuneAction::OutOfRange, hz, std::move(bank), false};
  const int32_t byte = bank.Byte;
  // Within one bank step nothing moves, so the relays do not chatter while the dial turns,
  // and an operator's trim holds.
  if (byte == FollowedByte_) return {};
  if (!TransmitClear(poll, now)) return {TRetuneAction::BlockedByPtt, hz, std::move(bank), false};
  FollowedByte_ = byte;
  // The operator may have put this very byte on the line already.
  if (std::exchange(LineByte_, byte) == byte) return {};
  return {TRetuneAction::Retune, hz, std::move(bank), false};
}

void TRetunePolicy::LineByteSet(int32_t byte) { LineByte_ = byte; }

void TRetunePolicy::ForgetReadings() {
  SteadyHz_.reset();
  ReceivingSince_.reset();
}

bool TRetunePolicy::TransmitClear(const TRigPoll& poll, TClock::time_point now) const {
  if (poll.Ptt == TPtt::Unsupported) return true;
  return ReceivingSince_ && now - *ReceivingSince_ >= Settle_;
}

}  // namespace zetl
