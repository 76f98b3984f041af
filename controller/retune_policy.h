// When following the transceiver retunes the loop: from the stream of polls, with the time
// passed in, to a decision the caller carries out. The window and the headless follower
// share it, so both retune alike.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "loop_controller.h"
#include "rig_poll.h"

namespace zetl {

// The byte a frequency gets, or why it has none; worked out without side effects
// (TLoopController::ByteFor).
using TByteOfFrequency = std::function<TBankByte(int64_t frequencyHz)>;

enum class TRetuneAction {
  Nothing,       // the dial is still turning, or the line holds the right byte
  Retune,        // put Bank on the line (TLoopController::TuneTo); it counts as there
  BlockedByPtt,  // a retune is due but the rig transmits, or has not said it does not
  OutOfRange,    // the settled frequency has no byte; Bank says why
};

struct TRetuneDecision {
  TRetuneAction Action = TRetuneAction::Nothing;
  int64_t FrequencyHz = 0;    // all but Nothing: the settled frequency
  TBankByte Bank;             // all but Nothing: its byte, or why it has none
  bool InterlockOff = false;  // the rig cannot report PTT: retunes go ahead regardless
};

class TRetunePolicy {
 public:
  using TClock = std::chrono::steady_clock;

  // settle: how long the frequency must stay the same, and PTT read 0, before a retune.
  TRetunePolicy(std::chrono::milliseconds settle, TByteOfFrequency byteOf);

  // One completed poll at the time now (never earlier than the last).
  TRetuneDecision Observe(const TRigPoll& poll, TClock::time_point now);

  // The operator's trim or Calculate put this byte on the line. It stays there until the rig
  // settles on a frequency whose byte differs from the last followed one.
  void LineByteSet(int32_t byte);
  // The link broke: what the rig said before says nothing about now, so the frequency must
  // settle and PTT read 0 anew.
  void ForgetReadings();
  void SetSettleTime(std::chrono::milliseconds settle) { Settle_ = settle; }

 private:
  TRetuneDecision Decide(int64_t hz, const TRigPoll& poll, TClock::time_point now);
  bool TransmitClear(const TRigPoll& poll, TClock::time_point now) const;

  std::chrono::milliseconds Settle_;
  TByteOfFrequency ByteOf_;
  std::optional<int64_t> SteadyHz_;  // the frequency the rig has kept since SteadySince_
  TClock::time_point SteadySince_;
  std::optional<TClock::time_point> ReceivingSince_;  // PTT has read 0 at every poll since
  std::optional<int32_t> FollowedByte_;               // the byte of the last frequency followed
  std::optional<int32_t> LineByte_;                   // the byte last put on the line, by anyone
};

}  // namespace zetl
