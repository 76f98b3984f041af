// SIGINT and SIGTERM as a Qt signal, so that a command that moved the relays or the rig can put
// them back before it ends. The handler only writes the signal's number to a pipe; a socket
// notifier reads it on the event loop. The handlers are installed once each (SA_RESETHAND): a
// second Ctrl+C while the command is putting things back ends it at once, as the operator asks.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace zetl::cli {

class TStopSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; the previous ones are back when this is destroyed. One at a time.
  explicit TStopSignals(QObject* parent = nullptr);
  ~TStopSignals() override;

  // The signal that came first; 0 while none has.
  int Received() const { return Received_; }

 signals:
  // Once, at the first of SIGINT and SIGTERM, on the event loop.
  void Caught(int signalNumber);

 private:
  void Take();

  std::unique_ptr<QSocketNotifier> Notifier_;
  int Received_ = 0;
};

}  // namespace zetl::cli
