// The "Transceiver" group of the "Ladění" window: the rig's VFO to the resonance of the byte on
// the line, from the best knowledge of the bank, with how it went in a status line. Enabled
// while the rig link polls; the link is the one following reads the rig through. A running search
// is left alone.
#pragma once

#include <QGroupBox>
#include <cstdint>
#include <functional>
#include <optional>

#include "loop_controller.h"
#include "rig_move.h"

class QLabel;
class QPushButton;

class TRigMoveGroup : public QGroupBox {
  Q_OBJECT

 public:
  // searching: whether a resonance search runs, which a move of the VFO would spoil.
  TRigMoveGroup(zetl::TLoopController& loop, zetl::TRigLink& link, std::function<bool()> searching,
                QWidget* parent = nullptr);

 private:
  void MoveRig();
  void OnFinished(const zetl::TRigMove& move);
  void ShowEnabled();
  void ShowStatus(const QString& text, bool fault);

  zetl::TLoopController& Loop;
  zetl::TRigLink& Link;
  std::function<bool()> Searching;
  zetl::TRigMover Mover;
  std::optional<int64_t> RigHz_;   // the rig's frequency at the last poll
  zetl::TResonanceTarget Target_;  // the move's, while it runs

  QPushButton* ToResonance = nullptr;
  QLabel* Status = nullptr;
};
