// The states of the link to rigctld and why it entered each, with their texts.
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

// Why the link entered its state, in the language: in the window, and on the command line.
std::string_view Text(TRigLinkReason reason, TLanguage language);

}  // namespace zetl
