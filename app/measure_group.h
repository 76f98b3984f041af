// The "Měření banky" group of the Ladění window's calibration page: the bank measured by
// sweeping the rig's receiver across the resonance of each byte within the frequency limits,
// its progress, "Zastavit", and how it ended. Each measured resonance goes to the settings file
// as it comes, and the calibration table above shows it. The rig is read through following's
// link, which must be on.
#pragma once

#include <QGroupBox>
#include <cstdint>
#include <functional>

#include "bank_sweep.h"
#include "loop_controller.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zetl {
class TBankMeasurer;
class TLoopFollower;
}  // namespace zetl

class TMeasureGroup : public QGroupBox {
  Q_OBJECT

 public:
  // searching: whether a resonance search runs, beside which nothing may sweep.
  TMeasureGroup(zetl::TLoopController& loop, zetl::TBankMeasurer& measurer,
                zetl::TLoopFollower& follower, std::function<bool()> searching,
                QWidget* parent = nullptr);

 private:
  void Start();
  void OnFinished(zetl::TSweepOutcome outcome);
  // "změřeno 3, vynecháno 1"
  QString Counts() const;
  void ShowRunning(bool running);
  void ShowSentence(const QString& text, bool fault);

  zetl::TLoopController& Loop;
  zetl::TBankMeasurer& Measurer;
  zetl::TLoopFollower& Follower;
  std::function<bool()> Searching;
  int32_t Measured_ = 0;
  int32_t Skipped_ = 0;

  QPushButton* MeasureButton = nullptr;
  QPushButton* StopButton = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* Sentence = nullptr;
};
