// The "Sledování transceiveru" group of the "Ladění" window: following on and off, the
// rigctld address, and a status line. Switching and the address are saved to [Sledovani].
#pragma once

#include <QGroupBox>

#include "loop_follower.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TFollowGroup : public QGroupBox {
  Q_OBJECT

 public:
  TFollowGroup(zetl::TLoopFollower& follower, QWidget* parent = nullptr);

  // The status as the follower has it now.
  void ShowStatus();

 private:
  void Switch(bool on);
  void AddressEdited();
  // Saves the switch and the address; false, with the reason shown, when that fails.
  bool Save(const zetl::TFollowSettings& settings);

  zetl::TLoopFollower& Follower;
  QCheckBox* Follow = nullptr;
  QLineEdit* Address = nullptr;
  QLabel* Status = nullptr;
  QLabel* Fault = nullptr;
};
