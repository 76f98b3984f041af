// Measures the bank by listening (core/bank_sweep.h) on the real loop: plans the bytes from the
// controller's best knowledge, asks the shared rig link for PTT and the S-meter, moves its VFO
// across each byte's expected resonance, puts each byte on the line through the controller
// (announced as TByteSource::Measure) and stores each measured resonance as it comes. The
// follower is paused while it runs. Nothing here blocks: every step waits on the link or a timer.
//
// What it leaves: the rig's frequency as it was found (in VFO mode on the VFO it was found on,
// named in the set) and the byte for that frequency on the line, each put back only once PTT
// reads receive; on a lost rig, the VFO and the relays as they were left.
//
// For a window: Start with the rig's frequency, Progress to a bar, Measured and Skipped for a
// table, Finished for the sentence; Stop for "Zastavit".
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bank_sweep.h"
#include "loop_controller.h"
#include "rig_link.h"
#include "rig_requests.h"

namespace zetl {

class TLoopFollower;

struct TBankMeasureSettings {
  int32_t SettleMs = DefaultSearchSettleMs;  // after each relay write and frequency jump
  // The range the measured resonances lie within; none: the receiver's, 1.8 to 30 MHz (the
  // rig's own range is not asked for).
  std::optional<double> FromHz, ToHz;
};

class TBankMeasurer : public QObject {
  Q_OBJECT

 public:
  // The follower, when given, is paused while a measurement runs and resumed after it.
  TBankMeasurer(TLoopController& loop, TRigLink& link, TLoopFollower* follower = nullptr,
                QObject* parent = nullptr);
  ~TBankMeasurer() override;

  // The bytes a measurement over the range would sweep, from the controller's knowledge; raises
  // what the loop's inductance raises.
  static TSweepPlan Plan(const TLoopController& loop, double fromHz, double toHz);

  // Starts at the rig's frequency hz, on the held port, else on the configured one opened now.
  // Done: started, Finished follows. Otherwise nothing moved and the result says why: no byte
  // for hz (its limits, the arithmetic), a port that cannot be opened, or a measurement running
  // already (Searching).
  TCommandResult Start(int64_t hz, const TBankMeasureSettings& settings);
  // Stops sweeping at once; the frequency and the byte go back, then Finished(Stopped).
  void Stop();
  bool Running() const { return Running_; }

  // The last measurement (running or ended), none before the first.
  const TBankSweep* Record() const { return Sweep_.get(); }
  const TSweepPlan& LastPlan() const { return Plan_; }
  // The VFO the frequency goes back to, named in the set; empty when rigctld names none.
  const std::string& Vfo() const { return Vfo_; }
  // Why the last write failed, for PortFailed.
  const TCommandResult& LastPut() const { return LastPut_; }
  // The first store that failed in the last measurement; Done while none did.
  const TCommandResult& StoreFailure() const { return StoreFailure_; }

  // After a measurement that stored every resonance it measured, at least one, with the
  // calibration off: switches the calibration on, for the resonances to tune by. None when
  // there is nothing to switch; else how the switch went.
  std::optional<TCommandResult> SwitchCalibrationOn();

 signals:
  // A byte's resonance, after it went to the settings file (StoreFailure says if it did not).
  void Measured(const zetl::TMeasuredResonance& resonance);
  void Skipped(int32_t byte, zetl::TSweepSkip why);
  void Progress(double fraction);
  void Finished(zetl::TSweepOutcome outcome);
  // The rig transmits: sweeping has stopped; Finished follows once things are back.
  void WaitingForReceive();

 private:
  void Begin();
  void Carry(TSweepAction action);
  void AskVfo();
  void Report();

  TLoopController& Loop;
  TRigRequests Rig_;
  TLoopFollower* Follower;
  std::unique_ptr<TBankSweep> Sweep_;
  TSweepPlan Plan_;
  std::string Vfo_;
  bool Running_ = false;
  bool Waiting_ = false;  // WaitingForReceive signalled
  size_t Reported_ = 0;   // results signalled so far
  TCommandResult LastPut_;
  TCommandResult StoreFailure_;
};

}  // namespace zetl
