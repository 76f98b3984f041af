// Following the transceiver: the rig link's polls go through the retune policy, and a
// settled frequency with another byte is tuned to through the controller, which announces
// the byte like any other. Hosts only show what happened. The link is the host's, so one
// connection to rigctld can serve the follower and whatever else reads the rig; a reader
// beside following (a search) holds the link, which then runs at the stored address whether
// or not following is on.
#pragma once

#include <QDateTime>
#include <QObject>
#include <optional>
#include <utility>

#include "follow_event.h"
#include "follow_settings.h"
#include "loop_controller.h"
#include "retune_policy.h"
#include "rig_link.h"

namespace zetl {

// What the follower has seen, for a status line.
struct TFollowStatus {
  TRigLinkState State = TRigLinkState::Disconnected;
  TRigLinkReason Reason = TRigLinkReason::Stopped;
  std::optional<int64_t> FrequencyHz;  // the rig's, at the last poll
  TPtt Ptt = TPtt::Unknown;
  bool InterlockOff = false;              // the rig cannot report PTT
  bool WaitingForReceive = false;         // a retune waits for PTT to read 0
  std::optional<TBankByte> NoByte;        // the settled frequency has no byte: why
  std::optional<QDateTime> LastRetuneAt;  // local time of the last retune
  int32_t LastRetuneByte = 0;
  std::optional<TCommandResult> LastPortStep;  // how the last retune's port step went
};

class TLoopFollower;

// A reader's hold on the follower's link; the link stops when the last goes, unless following.
class TLinkHold {
 public:
  TLinkHold() = default;
  explicit TLinkHold(TLoopFollower& follower);
  TLinkHold(TLinkHold&& other) noexcept;
  TLinkHold& operator=(TLinkHold&& other) noexcept;
  ~TLinkHold();
  explicit operator bool() const { return Follower_ != nullptr; }

 private:
  TLoopFollower* Follower_ = nullptr;
};

class TLoopFollower : public QObject {
  Q_OBJECT

 public:
  TLoopFollower(TLoopController& loop, TRigLink& link, QObject* parent = nullptr);

  // The address, interval and settle time to follow at, as stored; a running follower
  // starts over with them.
  void SetSettings(const TFollowSettings& settings);
  // Follows the rig with Settings(), or with these settings from now on.
  void Start();
  void Start(const TFollowSettings& settings);
  void Stop();
  bool Following() const { return Following_; }

  // The link for a reader beside following, started at Settings()' address and interval when
  // it is not running; the status shows the rig's frequency and PTT while it runs.
  [[nodiscard]] TLinkHold HoldLink() { return TLinkHold(*this); }
  const TFollowSettings& Settings() const { return Settings_; }
  const TFollowStatus& Status() const { return Status_; }

  // Another driver holds the bank: polls still update the status, but nothing retunes until
  // Resume, after which the rig's frequency must settle anew.
  void Pause();
  void Resume();
  bool Paused() const { return Paused_; }

 signals:
  // The status changed in a way worth a line of its own (state, the interlock, a frequency
  // without a byte, an error for the frequency, a retune waiting for receive, a retune):
  // once per change, never once per poll.
  void Changed(const zetl::TFollowEvent& event);
  // Anything in the status changed, the rig's frequency and PTT included.
  void StatusUpdated();

 private:
  friend class TLinkHold;
  void Hold();
  void Release();
  void StartLink();
  void OnPolled(const TRigPoll& poll);
  void OnStateChanged(TRigLinkState state, TRigLinkReason reason, const QString& detail);
  void OnLineByte(const TLineByte& byte);
  void Retune(const TBankByte& planned);
  void SayOnce(bool now, bool before, const TFollowEvent& event);
  void SayOnlyCalculating();

  TLoopController& Loop;
  TRigLink& Link;
  TRetunePolicy Policy;
  TLineByteListening Listening;
  TFollowSettings Settings_;
  TFollowStatus Status_;
  bool Paused_ = false;
  bool Following_ = false;
  int32_t Holds_ = 0;
  // The address and interval the link was last started with, while it runs.
  std::optional<std::pair<TRigAddress, int32_t>> LinkStarted_;
  std::optional<int64_t> NoByteHz_;  // the frequency Status_.NoByte is about
  int32_t FrequencyError_ = 0;       // the rig's error for f at the last poll, 0 for none
  bool OnlyCalculatingSaid_ = false;
};

}  // namespace zetl
