// The "Sledování transceiveru" group of the "Ladění" window: following on and off, the
// rigctld address, and a status line. Switching and the address are saved to [Sledovani].
#pragma once

#include <QGroupBox>
#include <initializer_list>
#include <optional>

#include "loop_follower.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TFollowGroup : public QGroupBox {
  Q_OBJECT

 public:
  TFollowGroup(zetl::TLoopController& loop, zetl::TLoopFollower& follower,
               QWidget* parent = nullptr);

  // The status as the follower has it now.
  void ShowStatus();

 private:
  void Switch(bool on);
  void AddressEdited();
  // The address in its field; none, with the fault shown, when it is no address.
  std::optional<zetl::TRigAddress> EnteredAddress();
  // Saves the keys the operator changed; the reason is shown when that fails.
  void Save(const zetl::TFollowSettings& settings, std::initializer_list<zetl::TFollowKey> keys);

  zetl::TLoopController& Loop;
  zetl::TLoopFollower& Follower;
  QCheckBox* Follow = nullptr;
  QLineEdit* Address = nullptr;
  QLabel* Status = nullptr;
  QLabel* Fault = nullptr;
};
