// The link to hamlib's rigctld over TCP: follows the transceiver's frequency and PTT by
// polling with rigctld's text protocol, and never sets anything on the rig. Event-driven:
// nothing here blocks or waits, and a dead or babbling peer only ever costs a reconnect.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include "rig_address.h"
#include "rig_link_state.h"
#include "rig_poll.h"
#include "rig_socket.h"

namespace zetl {

class TRigLink : public QObject, private TRigSocketEvents {
  Q_OBJECT

 public:
  static constexpr int ReplyTimeoutMs = 1000;
  // Name lookup and TCP handshake; a host that is down must not hold the link.
  static constexpr int ConnectTimeoutMs = 3000;
  static constexpr int FirstRetryPauseMs = 500;  // doubled at each failed attempt
  static constexpr int LastRetryPauseMs = 10000;
  // Well over the longest valid reply ("RPRT -2147483648", 18 digits of Hz); a flood of bytes
  // without a line end breaks the link once it passes this.
  static constexpr qint64 MaxReplyBytes = 64;

  explicit TRigLink(QObject* parent = nullptr);
  ~TRigLink() override;

  // Connects to address and, once connected, polls every intervalMs (held within 50..5000).
  // A link already running starts over.
  void Start(const TRigAddress& address, int32_t intervalMs);
  // Closes the connection and stays Disconnected.
  void Stop();

  // Takes one reply line; false when the line breaks the protocol, which breaks the link.
  using TReplyTaker = std::function<bool(std::string_view line)>;
  // Queues a request for the rig (rigctld's short form, such as "l STRENGTH", without the VFO,
  // which the link adds in VFO mode unless namesVfo is false: for a request that names its VFO
  // itself, or takes none) behind what is queued. Only while Polling; false else.
  bool Ask(const QByteArray& command, TReplyTaker take, bool namesVfo = true);

  TRigLinkState State() const { return State_; }
  // Whether rigctld wants the VFO named (\chk_vfo said 1): requests then carry currVFO.
  bool VfoMode() const { return VfoMode_; }
  // The pause of the current (or last) back-off before the next attempt.
  int RetryPauseMs() const { return RetryPauseMs_; }

 signals:
  // After each completed f and t.
  void Polled(const zetl::TRigPoll& poll);
  // Once per change of state, with why; detail is the broken reply (escaped) or the
  // socket's error text, for a log.
  void StateChanged(zetl::TRigLinkState state, zetl::TRigLinkReason reason, const QString& detail);

 private:
  struct TRequest {
    QByteArray Command;
    bool NamesVfo = true;  // \chk_vfo itself takes none
    TReplyTaker Take;
  };

  void Connect(TRigLinkReason reason);
  void OnConnected() override;
  void OnReadyRead() override;
  void OnFailed(TRigSocketError error, const QString& text) override;
  void OnDeadline();
  void PollNow();
  void Enqueue(TRequest request);
  void SendNext();
  void TakeReply(const QByteArray& line);
  bool TakeVfoMode(std::string_view line);
  bool TakeFrequency(std::string_view line);
  bool TakePtt(std::string_view line);
  void Break(TRigLinkReason reason, const QString& detail = {});
  void Halt();
  bool Linked() const;
  void Announce(TRigLinkReason reason, const QString& detail = {});

  std::unique_ptr<TRigSocket> Socket_;  // made at the first connection
  QTimer Deadline_;                     // the connection or the outstanding reply
  QTimer PollTimer_;
  QTimer RetryTimer_;
  TRigAddress Address_;
  TRigLinkState State_ = TRigLinkState::Disconnected;
  TRigLinkState Announced_ = TRigLinkState::Disconnected;
  std::deque<TRequest> Queue_;  // in order; the front is on the wire while Waiting_
  bool Waiting_ = false;
  bool PollQueued_ = false;  // f and t are queued or on the wire
  QByteArray Received_;      // the reply so far
  TRigPoll Poll_;            // the poll so far
  bool VfoMode_ = false;
  int RetryPauseMs_ = FirstRetryPauseMs;
  int NextRetryPauseMs_ = FirstRetryPauseMs;
};

}  // namespace zetl
