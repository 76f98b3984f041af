// The "Hledání rezonance" group of the "Ladění" window: the search for the loop's resonance
// on the receiver's noise peak at the rig's frequency, its progress, its result in a
// sentence and its plot; and, while following, a search after each retune that stores the
// point when the peak is clear, so the loop learns itself as the operator moves around. The
// rig is read through the window's one link to rigctld at the stored address, held for the
// search whether or not following is on.
#pragma once

#include <QGroupBox>

#include "loop_controller.h"
#include "loop_follower.h"
#include "resonance_search.h"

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
  TSearchGroup(zetl::TLoopController& loop, zetl::TResonanceSearcher& searcher,
               zetl::TLoopFollower& follower, QWidget* parent = nullptr);

  // Before a search: the SWR curves of the byte on the line and its neighbours.
  void ShowBank();
  // The window closes: a wait for the rig ends, a search puts the predicted byte back.
  void WindowClosed();

 private:
  // At the rig's frequency, once the link has read it.
  void StartSearch();
  void OnRigStatus();
  void Begin(int64_t hz);
  void StopClicked();
  void EndWaitForRig();
  void ShowRunning(bool running);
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
  zetl::TLoopFollower& Follower;
  zetl::TLineByteListening Listening;
  zetl::TLinkHold LinkHold_;  // from the search's start (its wait for the rig) to its end
  bool AwaitingRig_ = false;  // the link has not read the rig's frequency yet
  bool Learning_ = false;     // the running search was started by a retune
  QStringList SettingsProblems_;

  QPushButton* Find = nullptr;
  QPushButton* StopButton = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* Sentence = nullptr;
  TSearchPlot* Plot = nullptr;
  QCheckBox* LearnAfterRetune = nullptr;
};
