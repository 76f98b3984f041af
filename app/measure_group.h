// The "Měření banky" group of the Ladění window's calibration page: the bank measured by
// sweeping the rig's receiver across the resonance of each byte within the frequency limits,
// its progress, "Zastavit", and how it ended. Each measured resonance goes to the settings file
// as it comes, and the calibration table above shows it; a measurement that stored resonances
// switches the calibration on if it was off. The measurement is one of the window's rig actions
// (rig_action.h): it reads the rig at the stored address whether or not following is on, and
// starts only while no other action has the link.
#pragma once

#include <QGroupBox>
#include <cstdint>

#include "bank_sweep.h"
#include "loop_controller.h"
#include "rig_action.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zetl {
class TBankMeasurer;
}  // namespace zetl

class TMeasureGroup : public QGroupBox {
  Q_OBJECT

 public:
  TMeasureGroup(zetl::TLoopController& loop, zetl::TBankMeasurer& measurer, TRigTurns& turns,
                QWidget* parent = nullptr);

 signals:
  // A measurement ended, with everything it changed in the settings stored.
  void Ended();

 private:
  void Start();
  // At the rig's frequency, once the link has read it.
  void Begin(int64_t hz);
  void StopClicked();
  void OnFinished(zetl::TSweepOutcome outcome);
  // The sentence on the calibration switched on, if the measurement did; empty otherwise.
  QString SwitchCalibrationOn();
  // "změřeno 3, vynecháno 1"
  QString Counts() const;
  void ShowEnabled();
  void ShowSentence(const QString& text, bool fault);

  zetl::TLoopController& Loop;
  zetl::TBankMeasurer& Measurer;
  TRigAction Rig;  // from the measurement's start (its wait for the rig) to its end
  int32_t Measured_ = 0;
  int32_t Skipped_ = 0;

  QPushButton* MeasureButton = nullptr;
  QPushButton* StopButton = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* Sentence = nullptr;
};
