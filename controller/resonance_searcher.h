// Runs the resonance search (core/resonance_search.h) on the real loop: asks the shared rig
// link for PTT and the S-meter, puts each byte on the line through the controller (announced
// as TByteSource::Search), keeps the clock with a timer, and pauses the follower while it
// runs so that nothing else moves the bank meanwhile. Nothing here blocks: every step waits
// on the link or the timer.
//
// The rig's frequency is watched throughout, from the link's polls and with each PTT read
// before a write: once it moves, the search keeps nothing, and the new frequency's byte goes
// on the line once PTT reads receive (a following follower retunes there itself). Interrupt,
// for a program or window that ends, puts the predicted byte back the same way.
//
// For a window: connect Probed to draw each point as it comes, Progress to a bar, Finished
// for the sentence; Stop for "Zastavit". Record() keeps the whole search after it ends.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "loop_controller.h"
#include "put_back.h"
#include "resonance_search.h"
#include "rig_link.h"
#include "rig_requests.h"

namespace zetl {

class TLoopFollower;
class TReceivePut;

class TResonanceSearcher : public QObject {
  Q_OBJECT

 public:
  // The follower, when given, is paused while a search runs and resumed after it.
  TResonanceSearcher(TLoopController& loop, TRigLink& link, TLoopFollower* follower = nullptr,
                     QObject* parent = nullptr);
  ~TResonanceSearcher() override;

  // Starts a search at the rig's frequency hz with settings (SpanSteps 0: the default span).
  // Done: started, Finished follows. Otherwise nothing moved and the byte says why: the
  // frequency is outside the limits or the bank's range, the loop's inductance fails, or the
  // configured port, opened here when none is held, cannot be; a search already running is
  // refused as Searching.
  TBankByte Start(int64_t hz, const TSearchSettings& settings);
  // The operator's stop: the relays stay as they are; Finished(Stopped) follows at once. While
  // a byte waits for receive, it stays unput.
  void Stop();
  // The program or its window ends: the predicted byte goes back once PTT reads receive (a
  // byte already on its way for the rig's new frequency goes instead), then
  // Finished(Interrupted) or Finished(Moved). Running() until then, at most KeyedGiveUp.
  void Interrupt();
  bool Running() const { return Running_; }

  // The last search (running or ended), none before the first.
  const TResonanceSearch* Record() const { return Search_.get(); }
  // Why the last write failed, for PortFailed.
  const TCommandResult& LastPut() const { return LastPut_; }
  // What the last search put on the line after it ended, for Moved and Interrupted.
  const std::optional<TPutBack>& PutBack() const { return PutBack_; }
  // The byte the last search left on the line; none while it moved nothing.
  std::optional<int32_t> LineByte() const;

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
  // After the machine finished: what goes on the line for Moved and Interrupted, then Conclude.
  void PutAfterEnd();
  void PutPredicted();
  // Puts a byte once PTT reads receive; put returns how it went and the byte it put.
  void PutOnReceive(int32_t byte, std::optional<int64_t> hz,
                    std::function<TCommandResult(int32_t& byte)> put);
  // The new frequency's byte, as a retune puts it, whether or not automatic sending is on.
  TCommandResult TuneOnLine(int64_t hz, int32_t& byte);
  void Conclude();
  // A reply's action; none when the reply is broken. False when the link could not take it.
  using TTake = std::optional<TSearchAction> (TResonanceSearcher::*)(std::string_view line);
  bool Ask(const QByteArray& command, TTake take);
  std::optional<TSearchAction> TakeFrequency(std::string_view line);
  std::optional<TSearchAction> TakePtt(std::string_view line);
  std::optional<TSearchAction> TakeStrength(std::string_view line);
  void OnPolled(const TRigPoll& poll);
  void OnRigLost();
  void Report();

  TLoopController& Loop;
  TRigLink& Link;
  TLoopFollower* Follower;
  std::unique_ptr<TResonanceSearch> Search_;
  TRigRequests Rig_;
  bool Running_ = false;
  size_t Reported_ = 0;   // probes signalled so far
  bool Waiting_ = false;  // WaitingForReceive signalled
  TCommandResult LastPut_;
  TCommandResult FoundStored_;
  std::optional<TPutBack> PutBack_;
  TReceivePut* Waiter_ = nullptr;  // the byte waiting for receive, a child of this
  int32_t SettleMs_ = DefaultSearchSettleMs;
};

}  // namespace zetl
