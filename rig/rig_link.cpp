#include "rig_link.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "rig_reply.h"

namespace zetl {

namespace {

std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

// The peer's bytes as a log can show them.
QString Printable(const QByteArray& bytes) {
  QString text;
  for (const char c : bytes) {
    if (c >= 0x20 && c < 0x7f)
      text += QLatin1Char(c);
    else
      text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
  }
  return text;
}

}  // namespace

TRigLink::TRigLink(QObject* parent) : QObject(parent) {
  Deadline_.setSingleShot(true);
  RetryTimer_.setSingleShot(true);
  connect(&Deadline_, &QTimer::timeout, this, &TRigLink::OnDeadline);
  connect(&PollTimer_, &QTimer::timeout, this, &TRigLink::PollNow);
  connect(&RetryTimer_, &QTimer::timeout, this, [this] { Connect(TRigLinkReason::Retrying); });
}

// The socket goes first and reports nothing as it goes.
TRigLink::~TRigLink() { Socket_.reset(); }

void TRigLink::Start(const TRigAddress& address, int32_t intervalMs) {
  Address_ = address;
  PollTimer_.setInterval(ClampPollInterval(intervalMs));
  NextRetryPauseMs_ = FirstRetryPauseMs;
  Connect(TRigLinkReason::Started);
}

void TRigLink::Stop() {
  State_ = TRigLinkState::Disconnected;
  Halt();
  NextRetryPauseMs_ = FirstRetryPauseMs;
  Announce(TRigLinkReason::Stopped);
}

void TRigLink::Connect(TRigLinkReason reason) {
  Halt();
  State_ = TRigLinkState::Connecting;
  VfoMode_ = false;
  Deadline_.start(ConnectTimeoutMs);
  if (!Socket_) {
    TRigSocketOpening opening = OpenRigSocket(*this, MaxReplyBytes + 1);
    if (!opening.Socket) return Break(TRigLinkReason::NoNetworkModule, opening.Error);
    Socket_ = std::move(opening.Socket);
  }
  Socket_->ConnectTo(QString::fromStdString(Address_.Host), Address_.Port);
  // A failure reported within the call has moved the link on and announced itself.
  Announce(reason);
}

void TRigLink::OnConnected() {
  if (State_ != TRigLinkState::Connecting) return;
  State_ = TRigLinkState::CheckingVfo;
  Enqueue({"\\chk_vfo", false, [this](std::string_view line) { return TakeVfoMode(line); }});
  Announce(TRigLinkReason::Connected);
}

void TRigLink::OnReadyRead() {
  if (!Linked()) return;
  // Bytes nobody asked for mean the peer does not speak this protocol, or is out of step.
  if (!Waiting_) return Break(TRigLinkReason::BrokenReply, Printable(Socket_->Read(MaxReplyBytes)));
  Received_ += Socket_->Read(MaxReplyBytes + 1 - Received_.size());
  if (Received_.size() > MaxReplyBytes) return Break(TRigLinkReason::LongReply);
  const qsizetype end = Received_.indexOf('\n');
  if (end < 0) return;  // the rest of the line is on its way
  // A reply is exactly one line.
  if (end + 1 != Received_.size() || Socket_->BytesAvailable() > 0)
    return Break(TRigLinkReason::BrokenReply, Printable(Received_));
  const QByteArray line = Received_.left(end);
  Received_.clear();
  TakeReply(line);
}

void TRigLink::TakeReply(const QByteArray& line) {
  Deadline_.stop();
  // Off the queue first: the taker may emit, and a slot may stop or restart the link.
  const TRequest answered = std::move(Queue_.front());
  Queue_.pop_front();
  Waiting_ = false;
  if (!answered.Take(View(line))) return Break(TRigLinkReason::BrokenReply, Printable(line));
  SendNext();
}

bool TRigLink::TakeVfoMode(std::string_view line) {
  const std::optional<bool> vfoMode = ParseVfoModeReply(line);
  if (!vfoMode) return false;
  VfoMode_ = *vfoMode;
  State_ = TRigLinkState::Polling;
  PollTimer_.start();
  PollNow();
  Announce(TRigLinkReason::Following);
  return true;
}

bool TRigLink::TakeFrequency(std::string_view line) {
  const TFrequencyReply frequency = ParseFrequencyReply(line);
  if (frequency.Kind == TReplyKind::Broken) return false;
  if (frequency.Kind == TReplyKind::Value) Poll_.FrequencyHz = frequency.Hz;
  Poll_.FrequencyError = frequency.Error;
  return true;
}

bool TRigLink::TakePtt(std::string_view line) {
  const std::optional<TPtt> ptt = ParsePttReply(line);
  if (!ptt) return false;
  Poll_.Ptt = *ptt;
  PollQueued_ = false;
  NextRetryPauseMs_ = FirstRetryPauseMs;  // a good poll: the link works again
  emit Polled(Poll_);
  return true;
}

void TRigLink::PollNow() {
  // A slow rig may take longer than an interval; the next poll waits for this one.
  if (State_ != TRigLinkState::Polling || PollQueued_) return;
  PollQueued_ = true;
  Poll_ = {};
  Enqueue({"f", true, [this](std::string_view line) { return TakeFrequency(line); }});
  Enqueue({"t", true, [this](std::string_view line) { return TakePtt(line); }});
}

bool TRigLink::Ask(const QByteArray& command, TReplyTaker take, bool namesVfo) {
  if (State_ != TRigLinkState::Polling) return false;
  Enqueue({command, namesVfo, std::move(take)});
  return true;
}

void TRigLink::Enqueue(TRequest request) {
  Queue_.push_back(std::move(request));
  SendNext();
}

// One request on the wire at a time: rigctld answers in order, one line each.
void TRigLink::SendNext() {
  if (Waiting_ || Queue_.empty() || !Linked()) return;
  const TRequest& request = Queue_.front();
  QByteArray command = request.Command;
  // In VFO mode every get names its VFO, right after the command word.
  if (VfoMode_ && request.NamesVfo) {
    const qsizetype wordEnd = command.indexOf(' ');
    command.insert(wordEnd < 0 ? command.size() : wordEnd, " currVFO");
  }
  Waiting_ = true;
  Socket_->Write(command + '\n');
  Deadline_.start(ReplyTimeoutMs);
}

void TRigLink::OnFailed(TRigSocketError error, const QString& text) {
  if (!Linked()) return;
  switch (error) {
    case TRigSocketError::HostNotFound:
      return Break(TRigLinkReason::HostNotFound, text);
    case TRigSocketError::Refused:
      return Break(TRigLinkReason::Refused, text);
    case TRigSocketError::Closed:
      return Break(TRigLinkReason::Closed);
    case TRigSocketError::Other:
      return Break(TRigLinkReason::NetworkError, text);
  }
}

void TRigLink::OnDeadline() {
  if (!Linked()) return;
  Break(State_ == TRigLinkState::Connecting ? TRigLinkReason::ConnectTimeout
                                            : TRigLinkReason::NoReply);
}

void TRigLink::Break(TRigLinkReason reason, const QString& detail) {
  // Set first: the socket's own signals during the abort find the link down already.
  State_ = TRigLinkState::BackingOff;
  Halt();
  RetryPauseMs_ = NextRetryPauseMs_;
  NextRetryPauseMs_ = std::min(2 * NextRetryPauseMs_, LastRetryPauseMs);
  RetryTimer_.start(RetryPauseMs_);
  Announce(reason, detail);
}

void TRigLink::Halt() {
  Deadline_.stop();
  PollTimer_.stop();
  RetryTimer_.stop();
  if (Socket_) Socket_->Abort();
  Queue_.clear();
  Waiting_ = false;
  PollQueued_ = false;
  Received_.clear();
  Poll_ = {};
}

bool TRigLink::Linked() const {
  return State_ == TRigLinkState::Connecting || State_ == TRigLinkState::CheckingVfo ||
         State_ == TRigLinkState::Polling;
}

void TRigLink::Announce(TRigLinkReason reason, const QString& detail) {
  if (State_ == Announced_) return;
  Announced_ = State_;
  emit StateChanged(State_, reason, detail);
}

}  // namespace zetl
