// The "Ladění" window beside the main window: how well the loop is tuned, trimming by one
// step, and the calibration points. It never shows a box: what goes wrong is shown in its
// own status lines. Its content lies on pages, as the operator uses it, so that it fits
// beside the main window on a laptop's screen.
#pragma once

#include <QWidget>

#include "calibration_points_model.h"
#include "loop_controller.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

class TTuningWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TTuningWindow(zetl::TLoopController& loop, QWidget* parent = nullptr);

  // Shows the readout of the last accepted calculation and the calibration as they are now.
  void Refresh();

  // The pages: tuning; calibration and measurement; following and search; language.
  enum class TPage { Tuning, Calibration, FollowAndSearch, Language };
  // Adds a group to a page, below what it holds, for the follower's controls.
  void AddGroup(QWidget* group, TPage page);
  // Shows a page.
  void ShowPage(TPage page);

 signals:
  // The operator closed the window: what runs in it ends in order.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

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
  void ShowPoints(const zetl::TCalibrationFit& fit);
  QStringList CalibrationNotes(const zetl::TCalibrationFit& fit, bool& fault) const;
  // The frequency of the selected point; none while no point is selected.
  std::optional<TCalibrationPointsModel::TEntry> SelectedEntry() const;

  zetl::TLoopController& Loop;

  QTabWidget* Pages = nullptr;

  QLabel* Readout = nullptr;
  QLabel* Warnings = nullptr;
  QSpinBox* Power = nullptr;
  QPushButton* StepDown = nullptr;
  QPushButton* StepUp = nullptr;
  QPushButton* Nearest = nullptr;
  QLabel* TrimStatus = nullptr;

  TCalibrationPointsModel* PointsModel = nullptr;
  QTableView* Points = nullptr;
  QPushButton* StorePointButton = nullptr;
  QPushButton* RemovePointButton = nullptr;
  QCheckBox* UseCalibration = nullptr;
  QLabel* FitSummary = nullptr;
  QLabel* StepsSummary = nullptr;
  QLabel* CalibrationStatus = nullptr;
  // Whether CalibrationStatus shows the calibration's own notes, which go when their cause
  // goes, rather than what a command reported.
  bool StatusShowsNotes = false;
};
