/*
 * Runs the resonance search, from the button or by itself after a retune, and shows its progress,
 * result and plot. A search passes through StartSearch, a wait for the rig's frequency, Begin, the
 * probes in OnProbed and at last OnFinished; Rig holds the turn on the link over that whole path
 * and decides which buttons are enabled. Learning_ tells OnFinished whether a clear peak also
 * becomes a calibration point. Bytes on the line come in through OnLineByte, which either queues a
 * learning search or redraws the SWR curves.
 */
#include "search_group.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "command_status_text.h"
#include "number_text.h"
#include "put_back.h"
#include "qt_text.h"
#include "resonance_searcher.h"
#include "search_outcome_text.h"
#include "search_plot.h"
#include "search_settings.h"
#include "window_language.h"

using zetl::app::Text;

TSearchGroup::TSearchGroup(zetl::TLoopController& loop, zetl::TResonanceSearcher& searcher,
                           TRigTurns& turns, QWidget* parent)
    : QGroupBox(tr("Hledání rezonance"), parent), Loop(loop), Searcher(searcher), Rig(turns) {
  setObjectName(QStringLiteral("SearchGroup"));
  Find = new QPushButton(tr("Najít rezonanci"));
  Find->setObjectName(QStringLiteral("FindResonance"));
  StopButton = new QPushButton(tr("Zastavit"));
  StopButton->setObjectName(QStringLiteral("StopSearch"));
  StopButton->setEnabled(false);
  Progress = new QProgressBar;
  Progress->setObjectName(QStringLiteral("SearchProgress"));
  Progress->setRange(0, 100);
  Progress->setValue(0);
  Progress->setAccessibleName(title());
  Sentence = new QLabel;
  Sentence->setObjectName(QStringLiteral("SearchResult"));
  Sentence->setWordWrap(true);
  Plot = new TSearchPlot;
  LearnAfterRetune = new QCheckBox(tr("Po přeladění najít rezonanci"));
  LearnAfterRetune->setObjectName(QStringLiteral("LearnAfterRetune"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Find);
  buttons->addWidget(StopButton);
  buttons->addWidget(Progress, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(Sentence);
  layout->addWidget(Plot);
  layout->addWidget(LearnAfterRetune);

  connect(Find, &QPushButton::clicked, this, [this] {
    // A search by hand stores no calibration point, even when the one before it was started by a
    // retune.
    Learning_ = false;
    StartSearch();
  });
  connect(StopButton, &QPushButton::clicked, this, &TSearchGroup::StopClicked);
  connect(&Searcher, &zetl::TResonanceSearcher::Probed, this, &TSearchGroup::OnProbed);
  // The end's 1 is left to OnFinished: a search cut short has not come that far.
  connect(&Searcher, &zetl::TResonanceSearcher::Progress, this, [this](double fraction) {
    // The cast cuts to whole percent: a fraction of 0.437 shows as 43.
    if (Searcher.Running()) Progress->setValue(static_cast<int>(fraction * 100));
  });
  connect(&Searcher, &zetl::TResonanceSearcher::Finished, this, &TSearchGroup::OnFinished);
  connect(&Searcher, &zetl::TResonanceSearcher::WaitingForReceive, this, [this] {
    ShowSentence(tr("Transceiver vysílá: hledání skončilo, po přechodu na příjem se vrátí "
                    "předpovězený krok."),
                 true);
  });
  connect(&Rig, &TRigAction::Read, this, &TSearchGroup::Begin);
  connect(&Rig, &TRigAction::Unreadable, this,
          [this](const QString& sentence) { ShowSentence(sentence, true); });
  connect(&turns, &TRigTurns::Changed, this, &TSearchGroup::ShowEnabled);
  Listening = Loop.ListenToLine([this](const zetl::TLineByte& byte) { OnLineByte(byte); });
  ShowBank();
  // Called for its side effect: it fills SettingsProblems_, which the empty sentence shown next
  // then puts on view.
  ReadSettings();
  ShowSentence(QString(), false);
  ShowEnabled();
}

void TSearchGroup::ShowBank() {
  std::optional<zetl::TTuningReadout> readout;
  try {
    readout = Loop.Readout();
  } catch (const zetl::Exception&) {
  }
  // No readout, whether none was there or the call threw, empties the plot; a centre of 0 also
  // draws no frequency line.
  if (!readout) return Plot->ShowSwr(0, 0, {});
  const zetl::TResonanceOfByte resonanceOf = Loop.ResonancesAt(readout->FrequencyHz);
  std::vector<TSearchPlot::TSwrCurve> curves;
  // For control byte 100 the bytes asked about are 99, 100 and 101; one without a known resonance
  // gets no curve.
  for (const int byte : {readout->ControlByte - 1, readout->ControlByte, readout->ControlByte + 1})
    if (const std::optional<double> hz = resonanceOf(byte)) curves.push_back({byte, *hz});
  Plot->ShowSwr(readout->FrequencyHz, readout->Q, curves);
}

zetl::TSearchSettings TSearchGroup::ReadSettings() {
  const zetl::TCheckedSearchSettings checked = Loop.CheckedSearchSettings();
  // Emptied first, so that a value corrected in the file since the last reading drops out of the
  // sentence.
  SettingsProblems_.clear();
  for (const zetl::TSearchSettingProblem& problem : checked.Problems)
    SettingsProblems_ << tr("%1=%2 v [Hledani] není celé číslo od %3 do %4, hledání proto "
                            "použije %5.")
                             .arg(Text(problem.Name), Text(problem.Written))
                             .arg(problem.Lowest)
                             .arg(problem.Highest)
                             .arg(problem.Used);
  return checked.Settings;
}

// A retune while another action has the link starts no search; the button is disabled then.
void TSearchGroup::StartSearch() {
  // This group's own action is already under way, so its sentence is left standing; a refusal by
  // Begin below is told to the operator instead.
  if (Rig.Running()) return;
  if (!Rig.Begin())
    return ShowSentence(
        tr("Transceiver právě používá měření banky nebo přeladění: hledání nezačalo."), true);
  ShowSentence(Rig.WaitingText(), false);
}

void TSearchGroup::Begin(int64_t hz) {
  // The settings are read at each start, and before any sentence below is shown, so the problems
  // listed under that sentence belong to this search.
  const zetl::TBankByte forecast = Searcher.Start(hz, ReadSettings());
  // A forecast that is not Done counts as no search: the turn is given back here, and the earlier
  // plot and progress stay.
  if (!forecast.Done()) {
    Rig.End();
    return ShowSentence(zetl::app::Sentence(zetl::app::LocalText(forecast)), true);
  }
  // Drops the dots of the last search and switches the plot to probes; from then on OnLineByte no
  // longer replaces it with SWR curves.
  Plot->StartProbes(static_cast<double>(hz));
  Progress->setValue(0);
  ShowSentence(tr("Hledám rezonanci na %1 kHz…")
                   .arg(QString::number(static_cast<double>(hz) / 1000, 'f', 1)),
               false);
}

// Zastavit: a search stops with the relays as they are; a wait for the rig just ends.
void TSearchGroup::StopClicked() {
  // The turn is not ended on this path: that is left to OnFinished, once the searcher reports its
  // end.
  if (!Rig.Waiting()) return Searcher.Stop();
  EndWaitForRig();
}

void TSearchGroup::WindowClosed() {
  // Interrupt, where the button uses Stop: a closing window wants the predicted byte back, not the
  // relays left as they are.
  if (!Rig.Waiting()) return Searcher.Interrupt();
  EndWaitForRig();
}

void TSearchGroup::EndWaitForRig() {
  Rig.End();
  ShowSentence(QString(), false);
}

void TSearchGroup::ShowEnabled() {
  Find->setEnabled(Rig.MayBegin());
  StopButton->setEnabled(Rig.Running());
}

void TSearchGroup::OnProbed(int32_t byte, double resonanceHz, double db) {
  Plot->AddProbe({byte, resonanceHz, db});
}

void TSearchGroup::OnFinished(zetl::TSearchOutcome outcome) {
  // Ahead of the early return below, so that the turn ends even when there is no record to show.
  Rig.End();
  // Only a search that ran its course is complete; a stopped one shows how far it came.
  if (outcome == zetl::TSearchOutcome::ClearPeak || outcome == zetl::TSearchOutcome::NoClearPeak)
    Progress->setValue(100);
  const zetl::TResonanceSearch* search = Searcher.Record();
  if (search == nullptr) return;
  // The text grows in a fixed order: the outcome, the port's cause, what was put back, the
  // calibration point, then trouble with storing the peak.
  QString text = Text(
      zetl::Text(outcome, *search, zetl::CurrentDecimalSeparator(), zetl::app::WindowLanguage()));
  if (outcome == zetl::TSearchOutcome::PortFailed)
    text += u' ' + zetl::app::LocalText(Searcher.LastPut());
  if (const std::optional<zetl::TPutBack>& putBack = Searcher.PutBack())
    text += u' ' + Text(zetl::Text(*putBack, zetl::app::WindowLanguage()));
  // While learning, a clear peak is a point of the calibration.
  if (Learning_ && outcome == zetl::TSearchOutcome::ClearPeak && search->Peak()) {
    // The point pairs the frequency the search ran at with the peak's byte; the estimated
    // resonance of that byte does not enter into it.
    const zetl::TCommandResult stored =
        Loop.StoreCalibrationPoint({search->FrequencyHz(), search->Peak()->Byte});
    text += u' ' + (stored.Done() ? tr("Bod uložen do kalibrace.")
                                  : zetl::app::Sentence(zetl::app::LocalText(stored)));
  }
  if (outcome == zetl::TSearchOutcome::ClearPeak) {
    // The peak now says where its byte resonates: the plot puts it at the rig's frequency.
    if (!Searcher.FoundStored().Done())
      text += u' ' + zetl::app::Sentence(zetl::app::LocalText(Searcher.FoundStored()));
    try {
      // The estimates are asked for again here, since those the probes came with date from before
      // the peak was known. If ResonancesAt throws, the dots stay where they were.
      Plot->PlaceProbes(Loop.ResonancesAt(static_cast<double>(search->FrequencyHz())));
    } catch (const zetl::Exception&) {
    }
  }
  ShowSentence(text, outcome != zetl::TSearchOutcome::ClearPeak);
}

// A retune while learning starts a search there; any other byte on the line redraws the
// SWR curves while no search has been shown.
void TSearchGroup::OnLineByte(const zetl::TLineByte& byte) {
  // A search's own bytes need nothing here: its readings reach the plot through OnProbed.
  if (byte.Source == zetl::TByteSource::Search) return;
  if (byte.Source == zetl::TByteSource::Retune && byte.Sent && LearnAfterRetune->isChecked() &&
      !Searcher.Running()) {
    // Once the retune has run its course, with the follower's own step done.
    QTimer::singleShot(0, this, [this] {
      Learning_ = true;
      StartSearch();
    });
    return;
  }
  if (!Plot->ShowsProbes()) ShowBank();
}

void TSearchGroup::ShowSentence(const QString& text, bool fault) {
  // The problems of the settings stand under whatever sentence is shown, or alone when it is
  // empty, and while there is one the label is red even after a clear peak.
  QStringList lines = SettingsProblems_;
  if (!text.isEmpty()) lines.prepend(text);
  Sentence->setText(lines.join(u'\n'));
  Sentence->setStyleSheet(fault || !SettingsProblems_.isEmpty() ? QStringLiteral("color: #b00000;")
                                                                : QString());
}
