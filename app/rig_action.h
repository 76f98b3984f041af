// The Ladění window's actions on the rig (the search, the bank's measurement, the move of the
// VFO) take turns on the window's one rig link: one at a time, each from its start to its end.
// An action holds the link for its whole run, so the link runs at the stored [Sledovani]
// address whether or not following is on, and it starts once the link's first poll has read
// the rig's frequency.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "loop_follower.h"

class TRigAction;

// Which action has the link now; every group's buttons follow Changed.
class TRigTurns : public QObject {
  Q_OBJECT

 public:
  explicit TRigTurns(zetl::TLoopFollower& follower, QObject* parent = nullptr);

  zetl::TLoopFollower& Follower() const { return Follower_; }
  // No action has the link.
  bool Free() const { return Current_ == nullptr; }

 signals:
  // An action began or ended.
  void Changed();

 private:
  friend class TRigAction;
  zetl::TLoopFollower& Follower_;
  const TRigAction* Current_ = nullptr;
};

// One group's action: Begin takes the turn and a hold on the link, then Read gives the rig's
// frequency at the link's first poll, or Unreadable says why the rig cannot be read (the turn
// already given back); End gives the turn back once the action is over.
class TRigAction : public QObject {
  Q_OBJECT

 public:
  explicit TRigAction(TRigTurns& turns, QObject* parent = nullptr);
  ~TRigAction() override;

  // False, with nothing changed, while another action has the link. Read or Unreadable comes
  // after Begin has returned, never within it.
  bool Begin();
  // The action, or its wait for the rig, is over: the hold goes, and the turn with it.
  void End();
  // From Begin to End.
  bool Running() const { return Turns.Current_ == this; }
  // From Begin to Read.
  bool Waiting() const { return Waiting_; }
  // No action has the link, this one neither: its button may start it.
  bool MayBegin() const { return Turns.Free(); }
  // "Čtu kmitočet transceiveru (rigctld host:port)…", for the status line while waiting.
  QString WaitingText() const;

 signals:
  void Read(int64_t hz);
  // "Transceiver nelze číst (rigctld host:port): reason."
  void Unreadable(const QString& sentence);

 private:
  void OnStatus();
  QString AddressText() const;

  TRigTurns& Turns;
  zetl::TLinkHold Hold_;
  bool Waiting_ = false;
};
