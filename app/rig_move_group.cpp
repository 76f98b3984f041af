/*
 * Retunes the transceiver to the resonance of the byte on the line in two asynchronous steps and
 * tells the progress in a status label. A press takes a turn on the link through Rig and waits for
 * the rig's frequency; the Read signal then leads to Begin, which picks the target and starts
 * Mover, and Mover's Finished signal leads to OnFinished. The turn stays taken across both steps,
 * so Begin gives it back where no move follows, and OnFinished where one ended. Target_ is stored
 * before the move starts, because the closing sentence takes its byte and knowledge from there.
 */
#include "rig_move_group.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "number_text.h"
#include "qt_text.h"
#include "readout_text.h"
#include "window_language.h"

using zetl::app::Text;

namespace {

QString Kilohertz(int64_t hz) {
  return Text(zetl::FrequencyText(static_cast<double>(hz), zetl::CurrentDecimalSeparator()));
}

QString KnowledgeText(zetl::TBankKnowledge knowledge) {
  switch (knowledge) {
    case zetl::TBankKnowledge::Calibration:
      return TRigMoveGroup::tr("podle kalibrace");
    case zetl::TBankKnowledge::Found:
      return TRigMoveGroup::tr("podle rezonance nalezené hledáním");
    case zetl::TBankKnowledge::Model:
      // Model shares the return after the switch, so the function has a value to return for any
      // input.
      break;
  }
  return TRigMoveGroup::tr("podle modelu smyčky");
}

QString NoByteYet() {
  return TRigMoveGroup::tr("Na lince zatím není žádný krok: nejdřív ho pošlete procesoru.");
}

}  // namespace

TRigMoveGroup::TRigMoveGroup(zetl::TLoopController& loop, zetl::TRigLink& link, TRigTurns& turns,
                             QWidget* parent)
    : QGroupBox(tr("Transceiver"), parent), Loop(loop), Rig(turns), Mover(link) {
  setObjectName(QStringLiteral("RigMoveGroup"));
  ToResonance = new QPushButton(tr("Transceiver na rezonanci"));
  ToResonance->setObjectName(QStringLiteral("RigToResonance"));
  ToResonance->setToolTip(
      tr("Přeladí transceiver na rezonanci kroku, který je na lince (CW, SSB)."));
  Status = new QLabel;
  Status->setObjectName(QStringLiteral("RigMoveStatus"));
  Status->setWordWrap(true);
  Status->setTextFormat(Qt::PlainText);

  // Room for two lines from the start: the page does not grow under the search's plot when
  // the result comes.
  Status->setMinimumHeight(Status->fontMetrics().lineSpacing() * 2);
  Status->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* row = new QHBoxLayout;
  row->addWidget(ToResonance);
  row->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(Status);

  connect(ToResonance, &QPushButton::clicked, this, &TRigMoveGroup::MoveRig);
  connect(&Mover, &zetl::TRigMover::Finished, this, &TRigMoveGroup::OnFinished);
  connect(&Rig, &TRigAction::Read, this, &TRigMoveGroup::Begin);
  connect(&Rig, &TRigAction::Unreadable, this,
          [this](const QString& sentence) { ShowStatus(sentence, true); });
  connect(&turns, &TRigTurns::Changed, this, &TRigMoveGroup::ShowEnabled);
  // The button's first state; later ones come with the Changed signal of turns.
  ShowEnabled();
}

void TRigMoveGroup::ShowEnabled() { ToResonance->setEnabled(Rig.MayBegin()); }

void TRigMoveGroup::ShowStatus(const QString& text, bool fault) {
  Status->setText(text);
  Status->setStyleSheet(fault ? QStringLiteral("color: #b00000;") : QString());
}

// Nothing to read the rig for before a byte left; the button is disabled while another action
// has the link.
void TRigMoveGroup::MoveRig() {
  if (!Loop.SentByte()) return ShowStatus(NoByteYet(), true);
  // A refused turn leaves the status text as it was.
  if (!Rig.Begin()) return;
  ShowStatus(Rig.WaitingText(), false);
}

void TRigMoveGroup::Begin(int64_t hz) {
  const std::optional<zetl::TResonanceTarget> target = zetl::LineResonanceTarget(Loop, hz);
  // Two cases end here: no target is told as no byte on the line, a target that is not Done by its
  // own text. The turn is given back first, since no move will come to end it.
  if (!target || !target->Done()) {
    Rig.End();
    return ShowStatus(target ? zetl::app::Sentence(zetl::app::LocalText(*target)) : NoByteYet(),
                      true);
  }
  Target_ = *target;
  ShowStatus(tr("Přelaďuji transceiver na %1…").arg(Kilohertz(Target_.ResonanceHz)), false);
  // False is taken as no move begun, so OnFinished is not waited for: the turn ends here and the
  // text just shown is replaced.
  if (!Mover.Move(Target_.ResonanceHz)) {
    Rig.End();
    ShowStatus(tr("Transceiver není připojen."), true);
  }
}

void TRigMoveGroup::OnFinished(const zetl::TRigMove& move) {
  Rig.End();
  if (move.Outcome != zetl::TRigMoveOutcome::Moved)
    return ShowStatus(zetl::app::Sentence(zetl::app::LocalText(move)), true);
  // The frequency named is NowHz where the move carries one, otherwise the move's Hz.
  ShowStatus(tr("Transceiver přeladěn na %1: rezonance kroku %2 %3.")
                 .arg(Kilohertz(move.NowHz.value_or(move.Hz)))
                 .arg(Target_.Byte)
                 .arg(KnowledgeText(Target_.Knowledge)),
             false);
}
