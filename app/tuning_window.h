// The "Ladění" window beside the main window: how well the loop is tuned, trimming by one
// step, and the calibration points. It never shows a box: what goes wrong is shown in its
// own status lines.
#pragma once

#include <QWidget>

#include "loop_controller.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TTuningWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TTuningWindow(zetl::TLoopController& loop, QWidget* parent = nullptr);

  // Shows the readout of the last accepted calculation and the calibration as they are now.
  void Refresh();

  // Adds a group below the window's own, for the follower's controls.
  void AddGroup(QWidget* group);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QGroupBox* BuildReadoutGroup();
  QGroupBox* BuildCalibrationGroup();
  void ConnectEvents();

  void Trim(int steps);
  void TuneToNearest();
  void ShowTrimResult(const zetl::TCommandResult& result);
  void StorePoint();
  void RemovePoint();
  void SwitchCalibration(bool on);
  void ShowCalibrationResult(const zetl::TCommandResult& result);

  void ShowReadout();
  void ShowCalibration();
  // The points as the settings file holds them now, whoever wrote them.
  void ReloadCalibration();

  zetl::TLoopController& Loop;

  QLabel* Readout = nullptr;
  QLabel* Warnings = nullptr;
  QSpinBox* Power = nullptr;
  QPushButton* StepDown = nullptr;
  QPushButton* StepUp = nullptr;
  QPushButton* Nearest = nullptr;
  QLabel* TrimStatus = nullptr;

  QTableWidget* Points = nullptr;
  QPushButton* StorePointButton = nullptr;
  QPushButton* RemovePointButton = nullptr;
  QCheckBox* UseCalibration = nullptr;
  QLabel* FitSummary = nullptr;
  QLabel* StepsSummary = nullptr;
  QLabel* CalibrationStatus = nullptr;
};
