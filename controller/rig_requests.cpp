/*
 * Ties link requests, link signals and one timer to a numbered run. Begin starts a run and
 * connects the link's signals, while Ask and WaitUntil carry its steps. Replies are matched
 * against the run number, so one from an earlier run never reaches the current handlers.
 */
#include "rig_requests.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace zetl {

TRigRequests::TRigRequests(TRigLink& link, QObject* parent) : QObject(parent), Link_(link) {
  Timer_.setSingleShot(true);
  // A coarse timer may fire up to 5 % early and cut a settle time short.
  Timer_.setTimerType(Qt::PreciseTimer);
  connect(&Timer_, &QTimer::timeout, this, [this] {
    if (Running_ && Handlers_.Woke) Handlers_.Woke();
  });
}

void TRigRequests::Begin(THandlers handlers) {
  // Drops the previous run's connections and wait, or each poll would be delivered twice.
  End();
  Handlers_ = std::move(handlers);
  Running_ = true;
  ++Run_;
  Polls_ = connect(&Link_, &TRigLink::Polled, this, [this](const TRigPoll& poll) {
    if (Running_ && Handlers_.Polled) Handlers_.Polled(poll);
  });
  States_ = connect(&Link_, &TRigLink::StateChanged, this,
                    [this](TRigLinkState state, TRigLinkReason, const QString&) {
                      if (Running_ && state != TRigLinkState::Polling && Handlers_.Lost)
                        Handlers_.Lost();
                    });
}

void TRigRequests::End() {
  Running_ = false;
  Timer_.stop();
  disconnect(Polls_);
  disconnect(States_);
}

bool TRigRequests::Ask(const QByteArray& command, std::function<bool(std::string_view)> take,
                       bool namesVfo) {
  // A step waits either for a reply or for the timer, so a pending wait ends even if the link then
  // refuses the request.
  Timer_.stop();
  const QPointer<TRigRequests> self(this);
  const uint64_t run = Run_;
  return Link_.Ask(
      command,
      [self, run, take = std::move(take)](std::string_view line) {
        if (!self || !self->Running_ || self->Run_ != run) return true;
        return take(line);
      },
      namesVfo);
}

void TRigRequests::CancelWait() { Timer_.stop(); }

void TRigRequests::WaitUntil(TClock::time_point until) {
  // Rounded up so as not to wake early: 1.2 ms left becomes 2 ms.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - TClock::now());
  Timer_.start(static_cast<int>(std::max<int64_t>(0, left.count())));
}

}  // namespace zetl
