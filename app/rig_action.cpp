#include "rig_action.h"

#include <QTimer>

#include "qt_text.h"
#include "rig_address.h"
#include "window_language.h"

TRigTurns::TRigTurns(zetl::TLoopFollower& follower, QObject* parent)
    : QObject(parent), Follower_(follower) {}

TRigAction::TRigAction(TRigTurns& turns, QObject* parent) : QObject(parent), Turns(turns) {
  connect(&Turns.Follower(), &zetl::TLoopFollower::StatusUpdated, this, &TRigAction::OnStatus);
}

// The hold goes without this action hearing of the link it stops.
TRigAction::~TRigAction() {
  disconnect(&Turns.Follower(), nullptr, this, nullptr);
  Hold_ = {};
}

bool TRigAction::Begin() {
  if (!Turns.Free()) return false;
  Turns.Current_ = this;
  Hold_ = Turns.Follower().HoldLink();
  Waiting_ = true;
  emit Turns.Changed();
  // A link that polls already has the frequency: read once the caller has shown the wait.
  QTimer::singleShot(0, this, &TRigAction::OnStatus);
  return true;
}

void TRigAction::End() {
  if (!Running()) return;
  Waiting_ = false;
  Hold_ = {};
  Turns.Current_ = nullptr;
  emit Turns.Changed();
}

QString TRigAction::AddressText() const {
  return zetl::app::Text(zetl::FormatRigAddress(Turns.Follower().Settings().Address));
}

QString TRigAction::WaitingText() const {
  return tr("Čtu kmitočet transceiveru (rigctld %1)…").arg(AddressText());
}

// The link's first poll gives the frequency; a link that fails ends the wait.
void TRigAction::OnStatus() {
  if (!Waiting_) return;
  const zetl::TFollowStatus& status = Turns.Follower().Status();
  if (status.State == zetl::TRigLinkState::Polling && status.FrequencyHz) {
    Waiting_ = false;
    emit Read(*status.FrequencyHz);
    return;
  }
  if (status.State != zetl::TRigLinkState::BackingOff) return;
  const QString sentence = tr("Transceiver nelze číst (rigctld %1): %2.")
                               .arg(AddressText(), zetl::app::LocalText(status.Reason));
  End();
  emit Unreadable(sentence);
}
