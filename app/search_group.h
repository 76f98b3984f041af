// The "Hledání rezonance" group of the "Ladění" window: the search for the loop's resonance
// on the receiver's noise peak at the rig's frequency, its progress, its result in a
// sentence and its plot; and, while following, a search after each retune that stores the
// point when the peak is clear, so the loop learns itself as the operator moves around. The
// search is one of the window's rig actions (rig_action.h): it holds the window's one link to
// rigctld at the stored address whether or not following is on, and starts only while no other
// action has the link.
#pragma once

#include <QGroupBox>

#include "loop_controller.h"
#include "resonance_search.h"
#include "rig_action.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TSearchPlot;

namespace zetl {
class TResonanceSearcher;
}  // namespace zetl

class TSearchGroup : public QGroupBox {
  Q_OBJECT

 public:
  TSearchGroup(zetl::TLoopController& loop, zetl::TResonanceSearcher& searcher, TRigTurns& turns,
               QWidget* parent = nullptr);

  // Before a search: the SWR curves of the byte on the line and its neighbours.
  void ShowBank();
  // The window closes: a wait for the rig ends, a search puts the predicted byte back.
  void WindowClosed();

 private:
  // At the rig's frequency, once the link has read it.
  void StartSearch();
  void Begin(int64_t hz);
  void StopClicked();
  void EndWaitForRig();
  void ShowEnabled();
  void OnProbed(int32_t byte, double resonanceHz, double db);
  void OnFinished(zetl::TSearchOutcome outcome);
  void OnLineByte(const zetl::TLineByte& byte);
  // The sentence, under it the values of [Hledani] that could not be used.
  void ShowSentence(const QString& text, bool fault);
  // The [Hledani] settings as the file holds them now; keeps the values that could not be
  // used for the sentence.
  zetl::TSearchSettings ReadSettings();

  zetl::TLoopController& Loop;
  zetl::TResonanceSearcher& Searcher;
  TRigAction Rig;  // from the search's start (its wait for the rig) to its end
  zetl::TLineByteListening Listening;
  bool Learning_ = false;  // the running search was started by a retune
  QStringList SettingsProblems_;

  QPushButton* Find = nullptr;
  QPushButton* StopButton = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* Sentence = nullptr;
  TSearchPlot* Plot = nullptr;
  QCheckBox* LearnAfterRetune = nullptr;
};
