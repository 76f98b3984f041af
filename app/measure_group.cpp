/*
 * Lets the operator measure the bank and shows how it goes. A click takes the turn on the rig link
 * and waits; once the rig's frequency is read, the measurer starts, and its signals drive the
 * counts, the bar and the sentence until it finishes. The turn must be given back however the run
 * ends, or no other rig action could begin: a refused start, a stopped wait and the measurer's
 * finish do it here, while an unreadable rig has already given it back.
 */
#include "measure_group.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "bank_measurer.h"
#include "command_status_text.h"
#include "qt_text.h"
#include "sweep_text.h"
#include "window_language.h"

using zetl::app::Text;

TMeasureGroup::TMeasureGroup(zetl::TLoopController& loop, zetl::TBankMeasurer& measurer,
                             TRigTurns& turns, QWidget* parent)
    : QGroupBox(tr("Měření banky"), parent), Loop(loop), Measurer(measurer), Rig(turns) {
  setObjectName(QStringLiteral("MeasureGroup"));
  MeasureButton = new QPushButton(tr("Změřit banku"));
  MeasureButton->setObjectName(QStringLiteral("MeasureBank"));
  MeasureButton->setToolTip(
      tr("Změří rezonance kroků v mezích kmitočtu podle šumu pásma v "
         "přijímači a uloží je."));
  StopButton = new QPushButton(tr("Zastavit"));
  StopButton->setObjectName(QStringLiteral("StopMeasure"));
  Progress = new QProgressBar;
  Progress->setObjectName(QStringLiteral("MeasureProgress"));
  Progress->setRange(0, 100);
  Progress->setValue(0);
  Progress->setAccessibleName(title());
  Sentence = new QLabel;
  Sentence->setObjectName(QStringLiteral("MeasureResult"));
  Sentence->setWordWrap(true);
  Sentence->setTextFormat(Qt::PlainText);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(MeasureButton);
  buttons->addWidget(StopButton);
  buttons->addWidget(Progress, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(Sentence);

  connect(MeasureButton, &QPushButton::clicked, this, &TMeasureGroup::Start);
  connect(StopButton, &QPushButton::clicked, this, &TMeasureGroup::StopClicked);
  connect(&Rig, &TRigAction::Read, this, &TMeasureGroup::Begin);
  // The turn is already free when this arrives, so only the sentence is left to show.
  connect(&Rig, &TRigAction::Unreadable, this,
          [this](const QString& sentence) { ShowSentence(sentence, true); });
  // Changed comes for every action that shares the turns, so these buttons also follow runs begun
  // in other groups.
  connect(&turns, &TRigTurns::Changed, this, &TMeasureGroup::ShowEnabled);
  connect(&Measurer, &zetl::TBankMeasurer::Progress, this, [this](double fraction) {
    // The cast cuts off the decimals: 0.376 shows as 37. A fraction that comes when nothing is
    // running leaves the bar alone.
    if (Measurer.Running()) Progress->setValue(static_cast<int>(fraction * 100));
  });
  connect(&Measurer, &zetl::TBankMeasurer::Measured, this, [this] {
    ++Measured_;
    ShowSentence(tr("Měřím banku: %1…").arg(Counts()), false);
  });
  connect(&Measurer, &zetl::TBankMeasurer::Skipped, this, [this] {
    ++Skipped_;
    ShowSentence(tr("Měřím banku: %1…").arg(Counts()), false);
  });
  // The turn is kept here, since the measurer still has the frequency and the step to put back;
  // Finished ends the run.
  connect(&Measurer, &zetl::TBankMeasurer::WaitingForReceive, this, [this] {
    ShowSentence(tr("Transceiver vysílá: měření skončilo, po přechodu na příjem se vrátí "
                    "kmitočet a krok."),
                 true);
  });
  connect(&Measurer, &zetl::TBankMeasurer::Finished, this, &TMeasureGroup::OnFinished);
  ShowEnabled();
}

// Without a capital or a full stop, so it fits after "Měřím banku:" and can be made a sentence of
// its own in OnFinished.
QString TMeasureGroup::Counts() const {
  return tr("změřeno %1, vynecháno %2").arg(Measured_).arg(Skipped_);
}

void TMeasureGroup::ShowEnabled() {
  // Both buttons are disabled while another action has the link; during this group's own run, its
  // wait included, only the stop button is enabled.
  MeasureButton->setEnabled(Rig.MayBegin());
  StopButton->setEnabled(Rig.Running());
}

// The button is disabled while another action has the link.
void TMeasureGroup::Start() {
  if (!Rig.Begin()) return;
  // Read and Unreadable come only after Rig.Begin has returned, so this reset cannot overwrite
  // what they show.
  Measured_ = Skipped_ = 0;
  Progress->setValue(0);
  ShowSentence(Rig.WaitingText(), false);
}

// The bytes resonating within the operator's limits, as far as the receiver reaches; the
// settle time is the search's.
void TMeasureGroup::Begin(int64_t hz) {
  // The limits are taken once the rig is read, not at the click, so a change made during the wait
  // counts.
  const zetl::TAntennaParameters& p = Loop.Parameters();
  zetl::TBankMeasureSettings settings;
  settings.SettleMs = Loop.SearchSettings().SettleMs;
  settings.FromHz = p.LowerFrequencyLimit;
  settings.ToHz = p.UpperFrequencyLimit;
  if (const zetl::TCommandResult started = Measurer.Start(hz, settings); !started.Done()) {
    Rig.End();
    return ShowSentence(zetl::app::Sentence(zetl::app::LocalText(started)), true);
  }
  // If the measurement is already over when Start returns, OnFinished has shown its result, which
  // this sentence must not replace.
  if (Measurer.Running()) ShowSentence(tr("Měřím banku…"), false);
}

// Zastavit: a measurement puts back what it changed; a wait for the rig just ends.
void TMeasureGroup::StopClicked() {
  // During the wait the measurer has not started and will send no Finished, so the turn is given
  // back below. Once it runs, the turn stays taken until OnFinished.
  if (!Rig.Waiting()) return Measurer.Stop();
  Rig.End();
  ShowSentence(QString(), false);
}

void TMeasureGroup::OnFinished(zetl::TSweepOutcome outcome) {
  Rig.End();
  const bool swept =
      outcome == zetl::TSweepOutcome::Pinned || outcome == zetl::TSweepOutcome::TooFewPeaks;
  if (swept) Progress->setValue(100);  // one cut short shows how far it came
  // The inner Text words the outcome and the outer one makes it a QString. Sentence is written
  // with its namespace because the label member of that name hides it.
  QStringList lines{Text(zetl::Text(outcome, zetl::app::WindowLanguage())),
                    zetl::app::Sentence(Counts())};
  if (outcome == zetl::TSweepOutcome::PortFailed)
    lines << zetl::app::Sentence(zetl::app::LocalText(Measurer.LastPut()));
  if (!Measurer.StoreFailure().Done())
    lines << zetl::app::Sentence(zetl::app::LocalText(Measurer.StoreFailure()));
  // This call does the switching as well as the wording, so it must come before Ended, which
  // promises that all changes are stored.
  if (const QString switched = SwitchCalibrationOn(); !switched.isEmpty()) lines << switched;
  // With 3 measured, 1 skipped and the calibration switched on, the outcome is followed by
  // "Změřeno 3, vynecháno 1. Kalibrace zapnuta."
  ShowSentence(lines.join(u' '), outcome != zetl::TSweepOutcome::Pinned);
  emit Ended();
}

QString TMeasureGroup::SwitchCalibrationOn() {
  const std::optional<zetl::TCommandResult> switched = Measurer.SwitchCalibrationOn();
  if (!switched) return {};
  if (switched->Done()) return tr("Kalibrace zapnuta.");
  return tr("Kalibrace zůstává vypnutá: %1.").arg(zetl::app::LocalText(*switched));
}

void TMeasureGroup::ShowSentence(const QString& text, bool fault) {
  Sentence->setText(text);
  // An empty style sheet takes away the red of an earlier fault.
  Sentence->setStyleSheet(fault ? QStringLiteral("color: #b00000;") : QString());
}
