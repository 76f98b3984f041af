// The states of the link to rigctld and why it entered each, with the texts for the
// operator (Czech, in the window) and for the command line (English).
#pragma once

#include <string_view>

#include "language.h"

namespace zetl {

enum class TRigLinkState {
  Disconnected,  // not started, or stopped
  Connecting,    // name lookup and TCP connection
  CheckingVfo,   // \chk_vfo sent: do requests name the VFO?
  Polling,       // f and t every interval
  BackingOff,    // the link broke; the next attempt waits out a growing pause
};

enum class TRigLinkReason {
  Stopped,       // -> Disconnected
  Started,       // -> Connecting
  Retrying,      // -> Connecting
  Connected,     // -> CheckingVfo
  Following,     // -> Polling
  HostNotFound,  // -> BackingOff, and each below
  Refused,
  ConnectTimeout,  // no connection within the connect time-out
  NetworkError,
  Closed,           // rigctld closed the connection
  NoReply,          // no reply within the reply time-out
  BrokenReply,      // a reply that is not one valid line, or bytes nobody asked for
  LongReply,        // more bytes than any reply holds, without a line end
  NoNetworkModule,  // zetl-rig.so, which holds the network code, cannot be loaded
};

std::string_view CzechText(TRigLinkReason reason);
std::string_view EnglishText(TRigLinkReason reason);
// The same in the window's language.
std::string_view Text(TRigLinkReason reason, TLanguage language);

}  // namespace zetl
