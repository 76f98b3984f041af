// Following the transceiver: the rig link's polls go through the retune policy, and a
// settled frequency with another byte asks for the whole Calculate command. The window and
// the headless follower run that command themselves, each in its own way, and report back.
#pragma once

#include <QDateTime>
#include <QObject>
#include <optional>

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
  std::optional<TByteForecast> NoByte;    // the settled frequency has no byte: why
  std::optional<QDateTime> LastRetuneAt;  // local time of the last retune
  int32_t LastRetuneByte = 0;
  std::optional<TCommandResult> LastPortStep;  // how the last retune's port step went
};

class TLoopFollower : public QObject {
  Q_OBJECT

 public:
  explicit TLoopFollower(const TLoopController& loop, QObject* parent = nullptr);

  // Follows the rig at the settings' address, with their interval and settle time.
  void Start(const TFollowSettings& settings);
  void Stop();
  bool Following() const { return Link.State() != TRigLinkState::Disconnected; }
  const TFollowSettings& Settings() const { return Settings_; }
  const TFollowStatus& Status() const { return Status_; }

  // The operator put a byte on the line (Calculate, a trim): it holds until the rig
  // settles on a frequency whose byte differs.
  void LineByteSet(int32_t byte);
  // The caller ran the Calculate command that RetuneRequested asked for.
  void RetuneDone(int32_t byte, const TCommandResult& portStep);

 signals:
  // Run the whole Calculate command at this frequency, then call RetuneDone.
  void RetuneRequested(qint64 frequencyHz);
  // The status changed in a way worth a line of its own (state, the interlock, a frequency
  // without a byte, a retune): once per change, never once per poll.
  void Changed(const QString& englishLine);
  // Anything in the status changed, the rig's frequency and PTT included.
  void StatusUpdated();

 private:
  TBankByte ByteOf(int64_t hz);
  void OnPolled(const TRigPoll& poll);
  void OnStateChanged(TRigLinkState state, TRigLinkReason reason, const QString& detail);

  const TLoopController& Loop;
  TRigLink Link;
  TRetunePolicy Policy;
  TFollowSettings Settings_;
  TFollowStatus Status_;
  std::optional<TByteForecast> LastForecast_;
  std::optional<int64_t> NoByteHz_;  // the frequency Status_.NoByte is about
};

}  // namespace zetl
