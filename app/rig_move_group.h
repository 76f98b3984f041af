// The "Transceiver" group of the "Ladění" window: the rig's VFO to the resonance of the byte on
// the line, from the best knowledge of the bank, with how it went in a status line. The move is
// one of the window's rig actions (rig_action.h): it reads the rig at the stored address whether
// or not following is on, and starts only while no other action (a search, a measurement) has
// the link.
#pragma once

#include <QGroupBox>
#include <cstdint>

#include "loop_controller.h"
#include "rig_action.h"
#include "rig_move.h"

class QLabel;
class QPushButton;

class TRigMoveGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRigMoveGroup(zetl::TLoopController& loop, zetl::TRigLink& link, TRigTurns& turns,
                QWidget* parent = nullptr);

 private:
  void MoveRig();
  // At the rig's frequency, once the link has read it.
  void Begin(int64_t hz);
  void OnFinished(const zetl::TRigMove& move);
  void ShowEnabled();
  void ShowStatus(const QString& text, bool fault);

  zetl::TLoopController& Loop;
  TRigAction Rig;  // from the press to the move's end
  zetl::TRigMover Mover;
  zetl::TResonanceTarget Target_;  // the move's, while it runs

  QPushButton* ToResonance = nullptr;
  QLabel* Status = nullptr;
};
