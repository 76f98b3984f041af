// One run of a decision machine over the shared rig link: its requests queue behind the link's
// own polls, and a reply that comes after the run ended, or after this object went, is dropped;
// its waits run on one precise timer. The link's PTT polls and its going down come as calls,
// so that the machine hears of a keyed transmitter between its own requests too.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "rig_link.h"
#include "rig_poll.h"

namespace zetl {

class TRigRequests : public QObject {
  Q_OBJECT

 public:
  using TClock = std::chrono::steady_clock;
  struct THandlers {
    std::function<void(const TRigPoll& poll)>
        Polled;                  // each poll of the link while the run goes on
    std::function<void()> Lost;  // the link left Polling
    std::function<void()> Woke;  // the wait ended
  };

  explicit TRigRequests(TRigLink& link, QObject* parent = nullptr);

  // A new run: what earlier runs asked is dropped from now on.
  void Begin(THandlers handlers);
  void End();
  bool Running() const { return Running_; }

  // Queues a request (TRigLink::Ask); take sees its reply while this run goes on, and returns
  // false for a broken one, which breaks the link. False when the link takes no request now.
  bool Ask(const QByteArray& command, std::function<bool(std::string_view line)> take,
           bool namesVfo = true);
  // Wakes at until (at once when it has passed); a new Ask or wait replaces it.
  void WaitUntil(TClock::time_point until);
  void CancelWait();

  TRigLink& Link() { return Link_; }

 private:
  TRigLink& Link_;
  QTimer Timer_;
  THandlers Handlers_;
  bool Running_ = false;
  uint64_t Run_ = 0;
  QMetaObject::Connection Polls_, States_;
};

}  // namespace zetl
