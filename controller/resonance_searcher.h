// Runs the resonance search (core/resonance_search.h) on the real loop: asks the shared rig
// link for PTT and the S-meter, puts each byte on the line through the controller (announced
// as TByteSource::Search), keeps the clock with a timer, and pauses the follower while it
// runs so that nothing else moves the bank meanwhile. Nothing here blocks: every step waits
// on the link or the timer.
//
// For a window: connect Probed to draw each point as it comes, Progress to a bar, Finished
// for the sentence; Stop for "Zastavit". Record() keeps the whole search after it ends.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

#include "loop_controller.h"
#include "resonance_search.h"
#include "rig_link.h"

namespace zetl {

class TLoopFollower;

class TResonanceSearcher : public QObject {
  Q_OBJECT

 public:
  // The follower, when given, is paused while a search runs and resumed after it.
  TResonanceSearcher(TLoopController& loop, TRigLink& link, TLoopFollower* follower = nullptr,
                     QObject* parent = nullptr);
  ~TResonanceSearcher() override;

  // Starts a search at the rig's frequency hz with settings (SpanSteps 0: the default span).
  // Done: started, Finished follows. Otherwise nothing moved and the byte says why: the
  // frequency is outside the limits or the bank's range, or the loop's inductance fails; a
  // search already running is refused as Failed.
  TBankByte Start(int64_t hz, const TSearchSettings& settings);
  // The operator's stop: the relays stay as they are; Finished(Stopped) follows at once.
  void Stop();
  bool Running() const { return Running_; }

  // The last search (running or ended), none before the first.
  const TResonanceSearch* Record() const { return Search_.get(); }
  // Why the last write failed, for PortFailed.
  const TCommandResult& LastPut() const { return LastPut_; }

  // Whether the clear peak of the last search went to the settings file as a found resonance,
  // which from then on says where its byte resonates; Done for any other outcome.
  const TCommandResult& FoundStored() const { return FoundStored_; }

  // Steps either side at hz when none is set: the calibration's (CalibratedSearchSpan) while
  // it applies, the least span around a peak found there, else the model's (DefaultSearchSpan).
  static int32_t DefaultSpan(const TLoopController& loop, double hz);

 signals:
  // One probe's reading, the re-read of the peak included.
  void Probed(int32_t byte, double resonanceHz, double db);
  void Progress(double fraction);
  void Finished(zetl::TSearchOutcome outcome);
  // The rig transmits: the search has stopped and Finished(Keyed...) follows after receive.
  void WaitingForReceive();

 private:
  void Carry(TSearchAction action);
  // A reply's action; none when the reply is broken.
  using TTake = std::optional<TSearchAction> (TResonanceSearcher::*)(std::string_view line);
  void Ask(const QByteArray& command, TTake take);
  std::optional<TSearchAction> TakePtt(std::string_view line);
  std::optional<TSearchAction> TakeStrength(std::string_view line);
  void OnPolled(const TRigPoll& poll);
  void OnLinkState(TRigLinkState state);
  void Report();

  TLoopController& Loop;
  TRigLink& Link;
  TLoopFollower* Follower;
  std::unique_ptr<TResonanceSearch> Search_;
  QTimer Timer_;
  bool Running_ = false;
  size_t Reported_ = 0;   // probes signalled so far
  bool Waiting_ = false;  // WaitingForReceive signalled
  TCommandResult LastPut_;
  TCommandResult FoundStored_;
  QMetaObject::Connection Polls_, States_;
};

}  // namespace zetl
