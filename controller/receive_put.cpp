#include "receive_put.h"

#include <QPointer>
#include <utility>
#include <variant>

#include "rig_reply.h"

namespace zetl {

TReceivePut::TReceivePut(TRigLink& link, std::chrono::milliseconds settle, TPut put, TEnded ended,
                         QObject* parent)
    : QObject(parent), Link(link), Settle(settle), Put(std::move(put)), Ended(std::move(ended)) {
  Since_ = TClock::now();
  Wait_.Begin(Since_);
  Timer_.setInterval(static_cast<int>(TReceiveWait::PollPause.count()));
  connect(&Timer_, &QTimer::timeout, this, &TReceivePut::Tick);
  // A question on a link that broke is never answered.
  connect(&Link, &TRigLink::StateChanged, this, [this](TRigLinkState state) {
    if (state != TRigLinkState::Polling) Asking_ = false;
  });
  Timer_.start();
  Ask();
}

void TReceivePut::Cancel() {
  Done_ = true;
  Timer_.stop();
}

void TReceivePut::Tick() {
  if (Done_) return;
  if (TClock::now() - Since_ >= TReceiveWait::GiveUp) return End(TPutBackEnd::KeyedTooLong);
  if (!Asking_) Ask();
}

void TReceivePut::Ask() {
  const QPointer<TReceivePut> self(this);
  const uint32_t question = ++Question_;
  Asking_ = Link.Ask("t", [self, question](std::string_view line) {
    const std::optional<TPtt> ptt = ParsePttReply(line);
    if (!ptt) return false;  // a broken reply breaks the link
    if (self && !self->Done_ && question == self->Question_) {
      self->Asking_ = false;
      self->Take(*ptt);
    }
    return true;
  });
  if (!Asking_) Unsure_ = true;  // the link is down: PTT cannot be read now
}

void TReceivePut::Take(TPtt ptt) {
  if (ptt != TPtt::Off) Unsure_ = true;
  // Receive at the first reading puts at once; after an unsure one it must hold for the settle
  // time. A tick reads it again meanwhile, and gives up.
  if (Unsure_ &&
      !std::holds_alternative<TReceiveWait::TReceiving>(Wait_.Read(ptt, TClock::now(), Settle)))
    return;
  const TCommandResult put = Put();
  End(put.Done() ? TPutBackEnd::OnLine : TPutBackEnd::NotSent, put);
}

void TReceivePut::End(TPutBackEnd end, const TCommandResult& put) {
  Done_ = true;
  Timer_.stop();
  Ended(end, put);
}

}  // namespace zetl
