#include "measure_group.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "bank_measurer.h"
#include "command_status_text.h"
#include "loop_follower.h"
#include "qt_text.h"
#include "sweep_text.h"
#include "window_language.h"

using zetl::app::Text;

TMeasureGroup::TMeasureGroup(zetl::TLoopController& loop, zetl::TBankMeasurer& measurer,
                             zetl::TLoopFollower& follower, std::function<bool()> searching,
                             QWidget* parent)
    : QGroupBox(tr("Měření banky"), parent),
      Loop(loop),
      Measurer(measurer),
      Follower(follower),
      Searching(std::move(searching)) {
  setObjectName(QStringLiteral("MeasureGroup"));
  MeasureButton = new QPushButton(tr("Změřit banku"));
  MeasureButton->setObjectName(QStringLiteral("MeasureBank"));
  MeasureButton->setToolTip(
      tr("Změří rezonance kroků v mezích kmitočtu podle šumu pásma v "
         "přijímači a uloží je."));
  StopButton = new QPushButton(tr("Zastavit"));
  StopButton->setObjectName(QStringLiteral("StopMeasure"));
  StopButton->setEnabled(false);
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
  connect(StopButton, &QPushButton::clicked, &Measurer, &zetl::TBankMeasurer::Stop);
  connect(&Measurer, &zetl::TBankMeasurer::Progress, this, [this](double fraction) {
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
  connect(&Measurer, &zetl::TBankMeasurer::WaitingForReceive, this, [this] {
    ShowSentence(tr("Transceiver vysílá: měření skončilo, po přechodu na příjem se vrátí "
                    "kmitočet a krok."),
                 true);
  });
  connect(&Measurer, &zetl::TBankMeasurer::Finished, this, &TMeasureGroup::OnFinished);
}

QString TMeasureGroup::Counts() const {
  return tr("změřeno %1, vynecháno %2").arg(Measured_).arg(Skipped_);
}

void TMeasureGroup::ShowRunning(bool running) {
  MeasureButton->setEnabled(!running);
  StopButton->setEnabled(running);
}

// The bytes resonating within the operator's limits, as far as the receiver reaches; the
// settle time is the search's.
void TMeasureGroup::Start() {
  const std::optional<int64_t> hz = Follower.Status().FrequencyHz;
  if (!Follower.Following() || !hz)
    return ShowSentence(
        tr("Zapněte sledování transceiveru: měření čte jeho kmitočet, PTT a S-metr."), true);
  if (Searching()) return ShowSentence(tr("Hledání rezonance běží: banka se neměří."), true);
  const zetl::TAntennaParameters& p = Loop.Parameters();
  zetl::TBankMeasureSettings settings;
  settings.SettleMs = Loop.SearchSettings().SettleMs;
  settings.FromHz = p.LowerFrequencyLimit;
  settings.ToHz = p.UpperFrequencyLimit;
  Measured_ = Skipped_ = 0;
  if (const zetl::TCommandResult started = Measurer.Start(*hz, settings); !started.Done())
    return ShowSentence(zetl::app::Sentence(zetl::app::LocalText(started)), true);
  Progress->setValue(0);
  ShowRunning(true);
  ShowSentence(tr("Měřím banku…"), false);
}

void TMeasureGroup::OnFinished(zetl::TSweepOutcome outcome) {
  ShowRunning(false);
  const bool swept =
      outcome == zetl::TSweepOutcome::Pinned || outcome == zetl::TSweepOutcome::TooFewPeaks;
  if (swept) Progress->setValue(100);  // one cut short shows how far it came
  QStringList lines{Text(zetl::Text(outcome, zetl::app::WindowLanguage())),
                    zetl::app::Sentence(Counts())};
  if (outcome == zetl::TSweepOutcome::PortFailed)
    lines << zetl::app::Sentence(zetl::app::LocalText(Measurer.LastPut()));
  if (!Measurer.StoreFailure().Done())
    lines << zetl::app::Sentence(zetl::app::LocalText(Measurer.StoreFailure()));
  ShowSentence(lines.join(u' '), outcome != zetl::TSweepOutcome::Pinned);
}

void TMeasureGroup::ShowSentence(const QString& text, bool fault) {
  Sentence->setText(text);
  Sentence->setStyleSheet(fault ? QStringLiteral("color: #b00000;") : QString());
}
