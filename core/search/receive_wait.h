// Waiting for the rig to receive again after PTT came on mid-way: PTT is asked every poll pause,
// and the wait ends once the rig has received for the settle time (the AGC back on the band),
// or gives up after 30 s of transmitting, when the operator is on the air for real.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <variant>

#include "ptt.h"

namespace zetl {

class TReceiveWait {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds GiveUp{30};
  static constexpr std::chrono::milliseconds PollPause{100};

  struct TAskAgain {
    TClock::time_point At;  // ask PTT again then
  };
  struct TReceiving {};  // received for the settle time: go on
  struct TGaveUp {};     // transmitted GiveUp long
  using TNext = std::variant<TAskAgain, TReceiving, TGaveUp>;

  // PTT came on at now; the first ask is due after a poll pause.
  TClock::time_point Begin(TClock::time_point now) {
    KeyedSince_ = now;
    ReceivingSince_.reset();
    return now + PollPause;
  }

  TNext Read(TPtt ptt, TClock::time_point now, std::chrono::milliseconds settle) {
    if (ptt != TPtt::Off) {
      ReceivingSince_.reset();
      if (now - KeyedSince_ >= GiveUp) return TGaveUp{};
      return TAskAgain{std::min<TClock::time_point>(now + PollPause, KeyedSince_ + GiveUp)};
    }
    if (!ReceivingSince_) ReceivingSince_ = now;
    if (now - *ReceivingSince_ < settle) return TAskAgain{*ReceivingSince_ + settle};
    return TReceiving{};
  }

 private:
  TClock::time_point KeyedSince_;
  std::optional<TClock::time_point> ReceivingSince_;
};

}  // namespace zetl
