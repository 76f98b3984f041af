// One byte put on the line at a search's end, and only once the rig's PTT reads receive: PTT
// is asked every KeyedPollPause; after any reading but receive (or none, the link being gone)
// receive must hold for the settle time, and is read again right before the write. Without
// receive within KeyedGiveUp nothing is put. Nothing here blocks: it waits on the link and a
// timer.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "loop_controller.h"
#include "put_back.h"
#include "receive_wait.h"
#include "rig_link.h"

namespace zetl {

class TReceivePut : public QObject {
  Q_OBJECT

 public:
  using TPut = std::function<TCommandResult()>;  // writes the byte, says how it went
  using TEnded = std::function<void(TPutBackEnd end, const TCommandResult& put)>;

  // Starts at once; ended is called once, unless Cancel comes first. The object may be
  // destroyed from within ended only through deleteLater.
  TReceivePut(TRigLink& link, std::chrono::milliseconds settle, TPut put, TEnded ended,
              QObject* parent = nullptr);

  // Nothing is put, and ended is not called.
  void Cancel();

 private:
  using TClock = std::chrono::steady_clock;
  void Tick();
  void Ask();
  void Take(TPtt ptt);
  void End(TPutBackEnd end, const TCommandResult& put = {});

  TRigLink& Link;
  std::chrono::milliseconds Settle;
  TPut Put;
  TEnded Ended;
  QTimer Timer_;
  TClock::time_point Since_;
  TReceiveWait Wait_;      // how long receive must hold once PTT was unsure, and the give-up
  bool Unsure_ = false;    // PTT has read other than receive, or could not be read
  bool Asking_ = false;    // a PTT question is on the link
  uint32_t Question_ = 0;  // the one whose reply counts
  bool Done_ = false;
};

}  // namespace zetl
